// Keys on Windows. At the console the runtime's _getch reads without echo and
// keeps type-ahead; it gives keys with no character code after a 0 or 0xE0
// byte, which we turn into the DOS form, 0 then the scan code. Redirected
// input is read byte by byte, unchanged, up to its end.

#include "platform/console.h"

#include <conio.h>
#include <windows.h>

namespace {

constexpr int extended_prefix = 0x00;
constexpr int gray_key_prefix = 0xE0;
constexpr int control_c = 0x03;
// What Windows reports for a program ended by Ctrl-C.
constexpr UINT control_c_exit = 0xC000013A;

enum class Input { unknown, console, stream };
Input input_kind = Input::unknown;
HANDLE input;
int pending_scan_code = -1;

[[noreturn]] void break_program()
{
    // As the system does on a break: every process on the console hears it,
    // so cmd.exe can stop the batch file too.
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ExitProcess(control_c_exit);
}

int read_console()
{
    if (pending_scan_code >= 0) {
        int const code = pending_scan_code;
        pending_scan_code = -1;
        return code;
    }
    int const key = _getch();
    if (key == control_c)
        break_program();
    // 0xE0 is also a character; only as a prefix is the scan code already waiting.
    if (key == extended_prefix || (key == gray_key_prefix && _kbhit())) {
        pending_scan_code = _getch();
        return 0;
    }
    return key;
}

int read_stream()
{
    unsigned char byte;
    DWORD got = 0;
    if (!ReadFile(input, &byte, 1, &got, nullptr) || got != 1)
        return end_of_input;
    return byte;
}

} // namespace

int console_read_key()
{
    if (input_kind == Input::unknown) {
        input = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode;
        input_kind = GetConsoleMode(input, &mode) ? Input::console : Input::stream;
    }
    return input_kind == Input::console ? read_console() : read_stream();
}
