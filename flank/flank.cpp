// FLANK: writes one line with a string between two bracketing characters,
// each at a column given on the command line.

#include "flank/number.h"
#include "platform/console.h"

#include <cstddef>

namespace {

constexpr int status_ok = 0;
constexpr int status_error = 1;

constexpr int last_column = dos_console_columns - 1;
constexpr int lowest_code = 32;
constexpr int highest_code = 254;

constexpr int argument_count = 6;
constexpr int argument_count_with_flag = 7;

constexpr char usage_text[] =
    "Sidemark  V1.0\n"
    "\n"
    "Usage:  FLANK p1 c1 p2 s1 p3 c2 [{-|/}<flags>]\n"
    "        FLANK {-|/}?\n"
    "\n"
    "          p1, p2, p3   positions of brackets and string\n"
    "          c1, c2       ASCII value of bracketing chars\n"
    "          s1           string\n"
    "\n"
    "<flags>   u     Translate string to upper-case\n"
    "          l     Translate string to lower-case\n"
    "          ?     Show usage\n"
    "\n"
    "Upon return from FLANK, ERRORLEVEL can be tested in a batch file:\n"
    "  ERRORLEVEL:  1 => error, 0 => no error\n"
    "\n"
    "Examples:       FLANK 3 186 8 stringout 78 186\n";

constexpr char code_message[] = "ASCII value of character out of range.\n";
constexpr char position_message[] = "Positioning error.\n";

// The letters a flag changes and what it adds to each: -u takes a to z
// down to A to Z, -l back up; without a flag nothing changes.
struct CaseChange {
    char first;
    int shift;
};

constexpr int letter_count = 26;
constexpr CaseChange no_change{'\0', 0};
constexpr CaseChange to_upper{'a', 'A' - 'a'};
constexpr CaseChange to_lower{'A', 'a' - 'A'};

int show_usage(int status)
{
    console_write(usage_text);
    return status;
}

bool is_switch(const char* argument)
{
    return argument[0] == '-' || argument[0] == '/';
}

bool is_usable_code(int code)
{
    return code >= lowest_code && code <= highest_code;
}

char change_case(char byte, CaseChange change)
{
    bool const changes = static_cast<unsigned char>(byte - change.first) < letter_count;
    return changes ? static_cast<char>(byte + change.shift) : byte;
}

// Every gap between the characters of a line, which are at least the two
// bracketing ones, fits in one run of these.
constexpr char blanks[] = "                                        "
                          "                                      ";
static_assert(sizeof blanks - 1 == last_column - 1, "a blank for each column but two");

void write_blanks(int count)
{
    console_write(blanks, static_cast<std::size_t>(count));
}

int write_line(char** arguments, CaseChange change)
{
    int const opening_column = read_number(arguments[0]);
    int const opening_code = read_number(arguments[1]);
    int const string_column = read_number(arguments[2]);
    char* const text = arguments[3];
    int const closing_column = read_number(arguments[4]);
    int const closing_code = read_number(arguments[5]);

    if (!is_usable_code(opening_code) || !is_usable_code(closing_code)) {
        console_write(code_message);
        return status_error;
    }
    // A negative column would put a character somewhere other than asked.
    if (opening_column < 0 || opening_column >= string_column ||
        string_column > closing_column || closing_column > last_column) {
        console_write(position_message);
        return status_error;
    }
    auto const room = static_cast<std::size_t>(closing_column - string_column);
    std::size_t const text_columns = console_text_columns(text, room);
    if (text_columns > room) {
        console_write(position_message);
        return status_error;
    }
    // Piece by piece: a column may take several bytes at a console that
    // converts text, and the home's buffer makes one write of them anyway.
    std::size_t length = 0;
    for (; text[length] != '\0'; ++length)
        text[length] = change_case(text[length], change);
    write_blanks(opening_column);
    console_write_code(opening_code);
    write_blanks(string_column - opening_column - 1);
    console_write_text(text, length);
    write_blanks(static_cast<int>(room - text_columns));
    console_write_code(closing_code);
    if (closing_column != last_column)
        console_write("\n");
    else
        console_end_full_row();
    return status_ok;
}

int run(int argc, char** argv)
{
    int const count = argc - 1;
    if (count == 1)
        return show_usage(is_switch(argv[1]) && argv[1][1] == '?' ? status_ok : status_error);

    CaseChange change = no_change;
    if (count == argument_count_with_flag) {
        const char* const flag = argv[argument_count_with_flag];
        if (!is_switch(flag))
            return show_usage(status_error);
        switch (flag[1]) {
        case 'u': change = to_upper; break;
        case 'l': change = to_lower; break;
        case '?': return show_usage(status_ok);
        default: return show_usage(status_error);
        }
    } else if (count != argument_count) {
        return show_usage(status_error);
    }
    return write_line(argv + 1, change);
}

} // namespace

extern const char program_name[] = "flank";
extern const int cannot_run_status = status_error;

int program_main(int argc, char** argv)
{
    int const status = run(argc, argv);
    // A line, message or usage screen that never arrived is a failure too.
    return console_flush() ? status : status_error;
}
