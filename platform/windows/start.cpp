// Start-up on Windows: the arguments come from the raw command line, split by
// the same rules as a DOS command tail, whatever the C runtime's own are.
// The line is taken in the console's code page, not the ANSI one: cmd.exe
// reads batch files, and the console gives keys and shows output, in that
// code page, so a byte in a batch file reaches the program as the same byte.

#include "platform/command_tail.h"
#include "platform/console.h"

#include <windows.h>

namespace {

// The longest command line Windows passes on, in UTF-16 units.
constexpr std::size_t longest_line = 32767;
// A double-byte code page may need two bytes for each.
constexpr std::size_t longest_narrow_line = 2 * longest_line;

char command_line[longest_narrow_line + 1];
char argument_bytes[2 * longest_narrow_line + 1];
char* argument_vector[1 + longest_narrow_line / 2 + 1 + 1];
char program_name[] = "";

// Steps over the program name as Windows itself reads it: up to the closing
// double quote when it starts with one, else up to the first blank or tab.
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

const char* console_command_line()
{
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0)
        code_page = CP_OEMCP;
    int const length = WideCharToMultiByte(code_page, 0, GetCommandLineW(), -1, command_line,
                                           sizeof command_line - 1, nullptr, nullptr);
    command_line[length > 0 ? length : 0] = '\0';
    return command_line;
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
    const char* const tail = after_program_name(console_command_line());
    std::size_t const length = length_of(tail);
    argument_vector[0] = program_name;
    ArgumentStorage const storage{argument_bytes, sizeof argument_bytes, argument_vector + 1,
                                  sizeof argument_vector / sizeof argument_vector[0] - 1};
    std::size_t const count = split_command_tail(tail, length, storage);
    return program_main(static_cast<int>(count) + 1, argument_vector);
}
