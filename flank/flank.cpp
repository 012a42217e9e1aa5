// FLANK: writes one line with a string between two bracketing characters,
// each at a column given on the command line.

#include "flank/number.h"
#include "platform/console.h"

#include <cstddef>

namespace {

constexpr int status_ok = 0;
constexpr int status_error = 1;

constexpr int last_column = 79;
constexpr int lowest_code = 32;
constexpr int highest_code = 254;
// 80 columns and a line end.
constexpr std::size_t line_capacity = last_column + 2;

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

enum class CaseMode { none, upper, lower };

struct Line {
    char bytes[line_capacity];
    std::size_t length;
};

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

char change_case(char byte, CaseMode mode)
{
    if (mode == CaseMode::upper && byte >= 'a' && byte <= 'z')
        return static_cast<char>(byte - 'a' + 'A');
    if (mode == CaseMode::lower && byte >= 'A' && byte <= 'Z')
        return static_cast<char>(byte - 'A' + 'a');
    return byte;
}

void put_blanks(Line& line, int count)
{
    for (; count > 0; --count)
        line.bytes[line.length++] = ' ';
}

void put_byte(Line& line, int byte)
{
    line.bytes[line.length++] = static_cast<char>(byte);
}

void write_blanks(int count)
{
    constexpr char blanks[] = "                                        "
                              "                                        ";
    if (count > 0)
        console_write(blanks, static_cast<std::size_t>(count));
}

// At a console that converts text, a column may take several bytes, and a
// string any number (combining marks take none): the line goes out piece by
// piece instead of through one buffer.
void write_converted_line(int opening_column, int opening_code, int string_column, char* text,
                          std::size_t gap, int closing_column, int closing_code, CaseMode mode)
{
    std::size_t length = 0;
    for (; text[length] != '\0'; ++length)
        text[length] = change_case(text[length], mode);
    write_blanks(opening_column);
    console_write_code(opening_code);
    write_blanks(string_column - opening_column - 1);
    console_write_text(text, length);
    write_blanks(static_cast<int>(gap));
    console_write_code(closing_code);
    if (closing_column != last_column)
        console_write("\n");
    else
        console_end_full_row();
}

int write_line(char** arguments, CaseMode mode)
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
    std::size_t const text_length = console_text_columns(text, room);
    if (text_length > room) {
        console_write(position_message);
        return status_error;
    }
    if (console_converts_text()) {
        write_converted_line(opening_column, opening_code, string_column, text, room - text_length,
                             closing_column, closing_code, mode);
        return status_ok;
    }

    Line line;
    line.length = 0;
    put_blanks(line, opening_column);
    put_byte(line, opening_code);
    put_blanks(line, string_column - opening_column - 1);
    for (std::size_t i = 0; i < text_length; ++i)
        line.bytes[line.length++] = change_case(text[i], mode);
    put_blanks(line, static_cast<int>(room - text_length));
    put_byte(line, closing_code);
    if (closing_column != last_column)
        put_byte(line, '\n');
    console_write(line.bytes, line.length);
    if (closing_column == last_column)
        console_end_full_row();
    return status_ok;
}

int run(int argc, char** argv)
{
    int const count = argc - 1;
    if (count == 1)
        return show_usage(is_switch(argv[1]) && argv[1][1] == '?' ? status_ok : status_error);

    CaseMode mode = CaseMode::none;
    if (count == argument_count_with_flag) {
        const char* const flag = argv[argument_count_with_flag];
        if (!is_switch(flag))
            return show_usage(status_error);
        switch (flag[1]) {
        case 'u': mode = CaseMode::upper; break;
        case 'l': mode = CaseMode::lower; break;
        case '?': return show_usage(status_ok);
        default: return show_usage(status_error);
        }
    } else if (count != argument_count) {
        return show_usage(status_error);
    }
    return write_line(argv + 1, mode);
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
