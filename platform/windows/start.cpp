// Start-up on Windows: the arguments come from the raw command line, split by
// the same rules as a DOS command tail, whatever the C runtime's own are.
// The line is taken in the console's code page, not the ANSI one: cmd.exe
// reads batch files, and the console gives keys and shows output, in that
// code page, so a byte in a batch file reaches the program as the same byte.

#include "platform/command_tail.h"
#include "platform/console.h"
#include "platform/windows/errors.h"
#include "platform/windows/text.h"

#include <windows.h>

namespace {

// The longest command line Windows passes on, in UTF-16 units.
constexpr std::size_t longest_line = 32767;
// No code page needs more than four bytes for one UTF-16 unit.
constexpr std::size_t longest_narrow_line = 4 * longest_line;

char command_line[longest_narrow_line + 1];
char argument_bytes[2 * longest_narrow_line + 1];
char* argument_vector[1 + longest_narrow_line / 2 + 1 + 1];
char no_program_name[] = "";

// Steps over the program name as Windows itself reads it: up to the closing
// double quote when it starts with one, else up to the first blank or tab.
// A slash does not end it: "flank/?" is one word to Windows, and a path may
// be written with slashes.
const char* after_program_name(const char* line)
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

// Code pages that take no conversion flags; UTF-8 and GB18030 can show
// every character anyway.
bool takes_no_flags(UINT code_page)
{
    return code_page == CP_UTF8 || code_page == CP_UTF7 || code_page == 42 || code_page == 54936 ||
           (code_page >= 50220 && code_page <= 50229) || (code_page >= 57002 && code_page <= 57011);
}

// The command line in code_page, or null when it cannot be had. No best-fit
// mapping: a character the code page lacks becomes '?', never a look-alike
// quote or backslash that would change how the line splits.
const char* narrow_command_line(UINT code_page)
{
    bool const plain = takes_no_flags(code_page);
    DWORD const flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* const unknown = plain ? nullptr : "?";
    const wchar_t* const wide = GetCommandLineW();
    int const needed = WideCharToMultiByte(code_page, flags, wide, -1, nullptr, 0, unknown, nullptr);
    if (needed <= 0 || static_cast<std::size_t>(needed) > sizeof command_line)
        return nullptr;
    int const length = WideCharToMultiByte(code_page, flags, wide, -1, command_line, needed, unknown,
                                           nullptr);
    return length == needed ? command_line : nullptr;
}

std::size_t length_of(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

} // namespace

int main()
{
    const char* const line = narrow_command_line(learn_console_code_page());
    if (line == nullptr) {
        report_error("cannot read the command line");
        return cannot_run_status;
    }
    const char* const tail = after_program_name(line);
    std::size_t const length = length_of(tail);
    argument_vector[0] = no_program_name;
    ArgumentStorage const storage{argument_bytes, sizeof argument_bytes, argument_vector + 1,
                                  sizeof argument_vector / sizeof argument_vector[0] - 1};
    std::size_t const count = split_command_tail(tail, length, storage);
    return program_main(static_cast<int>(count) + 1, argument_vector);
}
