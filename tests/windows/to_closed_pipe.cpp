// to_closed_pipe PROGRAM [ARGUMENTS]: runs the command with its standard
// output a Windows pipe whose reading end is already closed, its standard
// error this one's, and ends with its exit status. A pipe of the host's
// gives a program a different error than one of Windows' own.

#include <windows.h>

#include <cstdio>

namespace {

// The command line after this program's own name.
wchar_t* command_after_own_name(wchar_t* line)
{
    bool quoted = false;
    for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line) {
        if (*line == L'"')
            quoted = !quoted;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

HANDLE inheritable(HANDLE handle)
{
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}

} // namespace

int main()
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader;
    HANDLE writer;
    if (!CreatePipe(&reader, &writer, &inherit, 0)) {
        std::fprintf(stderr, "to_closed_pipe: no pipe\n");
        return 254;
    }
    CloseHandle(reader);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = writer;
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_after_own_name(GetCommandLineW()), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
        std::fprintf(stderr, "to_closed_pipe: cannot start the program\n");
        return 254;
    }
    CloseHandle(writer);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 254;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
