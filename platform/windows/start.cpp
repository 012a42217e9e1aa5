// Start-up on Windows: the arguments come from the raw command line, split by
// the same rules as a DOS command tail, whatever the C runtime's own are.
// The line is taken in the console's code page, not the ANSI one: cmd.exe
// reads batch files, and the console gives keys and shows output, in that
// code page, so a byte in a batch file reaches the program as the same byte.

#include "platform/command_tail.h"
#include "platform/console.h"
#include "platform/text_length.h"
#include "platform/windows/errors.h"
#include "platform/windows/text.h"

#include <windows.h>

namespace {

// The longest command line Windows passes on, in UTF-16 units.
constexpr std::size_t longest_line = 32767;
constexpr std::size_t most_arguments = longest_line / 2 + 1;
// No code page needs more than four bytes for one UTF-16 unit.
constexpr std::size_t most_bytes_per_unit = 4;

wchar_t wide_bytes[2 * longest_line + 1];
wchar_t* wide_arguments[most_arguments + 1];
char argument_bytes[most_bytes_per_unit * 2 * longest_line + most_arguments];
char* argument_vector[1 + most_arguments + 1];
char no_program_name[] = "";

// Steps over the program name as Windows itself reads it: up to the closing
// double quote when it starts with one, else up to the first blank or tab.
// A slash does not end it: "flank/?" is one word to Windows, and a path may
// be written with slashes.
const wchar_t* after_program_name(const wchar_t* line)
{
    if (*line == '"') {
        ++line;
        while (*line != '\0' && *line != '"')
            ++line;
        return *line == '"' ? line + 1 : line;
    }
    while (*line != '\0' && *line != ' ' && *line != '\t')
        ++line;
    return line;
}

// Converts one argument into code_page at out, room bytes at most; returns
// the bytes used, its zero included, or 0 when it cannot be had. No best-fit
// mapping: a character the code page lacks becomes '?', never a look-alike.
std::size_t narrow_argument(UINT code_page, const wchar_t* argument, char* out, std::size_t room)
{
    bool const plain = !takes_conversion_flags(code_page);
    DWORD const flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* const unknown = plain ? nullptr : "?";
    int const needed = WideCharToMultiByte(code_page, flags, argument, -1, nullptr, 0, unknown, nullptr);
    if (needed <= 0 || static_cast<std::size_t>(needed) > room)
        return 0;
    int const length = WideCharToMultiByte(code_page, flags, argument, -1, out, needed, unknown, nullptr);
    return length == needed ? static_cast<std::size_t>(length) : 0;
}

} // namespace

int main()
{
    UINT const code_page = learn_console_code_page();
    // Split first, convert after: in a double-byte code page the second byte
    // of a character may be a backslash, which would escape a closing quote.
    const wchar_t* const tail = after_program_name(GetCommandLineW());
    WideArgumentStorage const storage{wide_bytes, sizeof wide_bytes / sizeof wide_bytes[0], wide_arguments,
                                      sizeof wide_arguments / sizeof wide_arguments[0]};
    std::size_t const count = split_command_tail(tail, length_of(tail), storage);

    argument_vector[0] = no_program_name;
    char* next = argument_bytes;
    std::size_t room = sizeof argument_bytes;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t const used = narrow_argument(code_page, wide_arguments[i], next, room);
        if (used == 0) {
            report_error("cannot read the command line");
            return cannot_run_status;
        }
        argument_vector[i + 1] = next;
        next += used;
        room -= used;
    }
    argument_vector[count + 1] = nullptr;
    return program_main(static_cast<int>(count) + 1, argument_vector);
}
