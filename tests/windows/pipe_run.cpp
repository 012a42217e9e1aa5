// pipe_run closed-output PROGRAM [ARGUMENTS]: runs the command with its
// standard output a Windows pipe whose reading end is already closed.
// pipe_run input TEXT PROGRAM [ARGUMENTS]: runs it with its standard input a
// Windows pipe that holds TEXT and whose writer is done.
// pipe_run rest PATH PROGRAM [ARGUMENTS]: runs it with its standard input the
// file PATH, then writes what is left of the file from where it stopped.
// Each way the rest of the standard handles are this one's, and it ends
// with the command's exit status. A pipe of the host's, and cmd's pipes
// under Wine (temporary files), end and fail with other errors than these.

#include "command_line.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr int tool_failed = 254;

HANDLE inheritable(HANDLE handle)
{
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}

int fail(const char* why)
{
    std::fprintf(stderr, "pipe_run: %s\n", why);
    return tool_failed;
}

int run_on_file(wchar_t* path)
{
    wchar_t* const command = after_word(path);
    for (wchar_t* c = path; c < command; ++c) {
        if (*c == L' ' || *c == L'\t')
            *c = L'\0';
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE const file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail("cannot open the file");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = file;
    startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return fail("cannot start the program");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = tool_failed;
    GetExitCodeProcess(process.hProcess, &status);
    char rest[64];
    DWORD got = 0;
    if (ReadFile(file, rest, sizeof rest, &got, nullptr) && got > 0) {
        DWORD written;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), rest, got, &written, nullptr);
    }
    return static_cast<int>(status);
}

} // namespace

int main()
{
    wchar_t* const mode = after_word(GetCommandLineW());
    bool const input_mode = std::wcsncmp(mode, L"input ", 6) == 0;
    bool const rest_mode = std::wcsncmp(mode, L"rest ", 5) == 0;
    if (!input_mode && !rest_mode && std::wcsncmp(mode, L"closed-output ", 14) != 0)
        return fail("usage: pipe_run closed-output|input TEXT|rest PATH PROGRAM [ARGUMENTS]");
    wchar_t* command = after_word(mode);
    if (rest_mode)
        return run_on_file(command);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader;
    HANDLE writer;
    if (!CreatePipe(&reader, &writer, &inherit, 0))
        return fail("no pipe");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    if (input_mode) {
        wchar_t* const text = command;
        command = after_word(text);
        for (const wchar_t* c = text; c < command && *c != L' ' && *c != L'\t'; ++c) {
            char const byte = static_cast<char>(*c);
            DWORD written;
            WriteFile(writer, &byte, 1, &written, nullptr);
        }
        CloseHandle(writer);
        startup.hStdInput = reader;
    } else {
        CloseHandle(reader);
        startup.hStdOutput = writer;
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return fail("cannot start the program");
    CloseHandle(input_mode ? reader : writer);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = tool_failed;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
