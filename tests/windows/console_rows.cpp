// console_rows WIDTH MODE RESULT COMMAND: runs COMMAND with its standard
// output and error a console screen buffer of its own, WIDTH columns by 25
// rows, in output mode MODE (hex), then writes to RESULT the buffer's rows
// down to the cursor's, in UTF-8 with the blanks at their ends cut, and last
// "cursor X Y". Mode 3 wraps at the last column at once, as the classic
// console does; 7 (virtual terminal processing) holds the wrap back until the
// next character, as a terminal does, and leaves the cursor on the row.

#include "command_line.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr SHORT rows = 25;
constexpr SHORT widest = 256;
constexpr int tool_failed = 254;

int fail(const char* why)
{
    std::fprintf(stderr, "console_rows: %s, error %lu\n", why, GetLastError());
    return tool_failed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return fail("usage: console_rows WIDTH MODE RESULT COMMAND");
    auto const width = static_cast<SHORT>(std::atoi(argv[1]));
    auto const mode = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 16));
    if (width < 1 || width > widest)
        return fail("the width is out of range");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE const screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return fail("no screen buffer");
    if (!SetConsoleScreenBufferSize(screen, COORD{width, rows}) || !SetConsoleMode(screen, mode))
        return fail("the screen buffer cannot be set up");

    wchar_t* command = GetCommandLineW();
    for (int word = 0; word < 4; ++word)
        command = after_word(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return fail("cannot start the command");
    WaitForSingleObject(process.hProcess, INFINITE);

    CONSOLE_SCREEN_BUFFER_INFO information;
    if (!GetConsoleScreenBufferInfo(screen, &information))
        return fail("no screen buffer information");
    FILE* const result = std::fopen(argv[3], "wb");
    if (result == nullptr)
        return fail("cannot write the result");
    for (SHORT y = 0; y <= information.dwCursorPosition.Y; ++y) {
        wchar_t row[widest];
        DWORD got = 0;
        ReadConsoleOutputCharacterW(screen, row, static_cast<DWORD>(width), COORD{0, y}, &got);
        while (got > 0 && row[got - 1] == L' ')
            --got;
        char bytes[4 * widest];
        int const length = WideCharToMultiByte(CP_UTF8, 0, row, static_cast<int>(got), bytes, sizeof bytes,
                                               nullptr, nullptr);
        std::fwrite(bytes, 1, static_cast<std::size_t>(length), result);
        std::fputc('\n', result);
    }
    std::fprintf(result, "cursor %d %d\n", information.dwCursorPosition.X, information.dwCursorPosition.Y);
    std::fclose(result);
    return 0;
}
