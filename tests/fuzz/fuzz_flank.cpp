// FLANK's whole decision in-process, from an argument vector cut out of the
// fuzzer's bytes at each zero byte, on the tests' own console showing bytes
// as they are, UTF-8 and ISO-8859-1. Checks the promises, not only
// survival, against a model of its own: the C library's UTF-8 decoder and
// iconv's code page 437 stand in for the program's own tables.

#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "tests/fake_console.h"

#include <iconv.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <cwchar>
#include <vector>

namespace {

CharacterSet console_set = CharacterSet::code_page_437;
// The UTF-8 form of each code page 437 code, by iconv.
std::string code_page_437[256];

std::string usage_text;
const std::string code_message = "ASCII value of character out of range.\n";
const std::string position_message = "Positioning error.\n";

void require(bool promise)
{
    if (!promise)
        std::abort();
}

// An independent reading of a command-line number: the low 16 bits, signed.
int reference_number(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + static_cast<unsigned long>(text[i] - '0')) % 65536;
    if (negative)
        value = (65536 - value) % 65536;
    return value >= 32768 ? static_cast<int>(value) - 65536 : static_cast<int>(value);
}

bool asks_for_usage(const std::string& switch_argument)
{
    return switch_argument.size() >= 2 && (switch_argument[0] == '-' || switch_argument[0] == '/') &&
           switch_argument[1] == '?';
}

// s1 at a UTF-8 console: its columns, and the bytes it goes out as.
struct Shown {
    std::size_t columns = 0;
    std::string bytes;
};

Shown show_utf8(const std::string& text)
{
    Shown shown;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < text.size();) {
        wchar_t character = 0;
        std::size_t const length = std::mbrtowc(&character, text.data() + i, text.size() - i, &state);
        auto const value = static_cast<std::uint32_t>(character);
        // The C library also takes what Unicode has no room for.
        bool const unicode = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        if (length == 0 || length > text.size() - i || !unicode) {
            // Not valid UTF-8 here: the byte is a code page 437 code.
            state = std::mbstate_t{};
            unsigned char const byte = static_cast<unsigned char>(text[i]);
            shown.bytes += code_page_437[byte];
            shown.columns += 1;
            ++i;
            continue;
        }
        if (value < 0x20 || value == 0x7F) {
            shown.bytes += code_page_437[value];
            shown.columns += 1;
        } else if (value >= 0x80 && value < 0xA0) {
            shown.bytes += '?';
            shown.columns += 1;
        } else {
            shown.bytes.append(text, i, length);
            shown.columns += static_cast<std::size_t>(character_columns(static_cast<char32_t>(character)));
        }
        i += length;
    }
    return shown;
}

void load_code_page_437()
{
    iconv_t const convert = iconv_open("UTF-8", "CP437");
    require(convert != reinterpret_cast<iconv_t>(-1));
    for (int code = 32; code < 256; ++code) {
        char in = static_cast<char>(code);
        char out[8];
        char* in_at = &in;
        char* out_at = out;
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        require(iconv(convert, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1));
        code_page_437[code].assign(out, static_cast<std::size_t>(out_at - out));
    }
    iconv_close(convert);
    // iconv keeps the control codes controls; the DOS console shows pictures.
    const char* const pictures[32] = {
        "",  "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
        "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    };
    for (int code = 1; code < 32; ++code)
        code_page_437[code] = pictures[code];
    code_page_437[127] = "\xE2\x8C\x82";
}

std::string cased(std::string text, char mode)
{
    for (char& c : text) {
        if (mode == 'u' && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (mode == 'l' && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// At a UTF-8 console: columns counted per character, codes and stray bytes
// as code page 437 characters, and a line end after a full row too.
void check_utf8_line(int p1, int c1, int p2, const std::string& s1, int p3, int c2, char mode, int status)
{
    Shown const shown = show_utf8(cased(s1, mode));
    if (!(0 <= p1 && p1 < p2 && p2 <= p3 && p3 <= 79 && shown.columns <= static_cast<std::size_t>(p3 - p2))) {
        require(written == position_message && status == 1);
        return;
    }
    require(status == 0);
    std::string const expected = std::string(static_cast<std::size_t>(p1), ' ') + code_page_437[c1] +
                                 std::string(static_cast<std::size_t>(p2 - p1 - 1), ' ') + shown.bytes +
                                 std::string(static_cast<std::size_t>(p3 - p2) - shown.columns, ' ') +
                                 code_page_437[c2] + "\n";
    require(written == expected);
}

// In ISO-8859-1 every character, stand-ins too, is one byte and one column,
// and no byte written is a control but the line end.
void check_single_byte_line(int p1, int p2, const std::string& s1, int p3, int status)
{
    if (!(0 <= p1 && p1 < p2 && p2 <= p3 && p3 <= 79 && s1.size() <= static_cast<std::size_t>(p3 - p2))) {
        require(written == position_message && status == 1);
        return;
    }
    require(status == 0 && written.size() == static_cast<std::size_t>(p3) + 2 && written.back() == '\n');
    for (std::size_t i = 0; i + 1 < written.size(); ++i) {
        auto const byte = static_cast<unsigned char>(written[i]);
        require(byte >= 0x20 && byte != 0x7F && (byte < 0x80 || byte >= 0xA0));
    }
}

// The arguments are six or seven, and the usage screen was not asked for.
void check_decision(const std::vector<std::string>& args, int status)
{
    int const p1 = reference_number(args[0]);
    int const c1 = reference_number(args[1]);
    int const p2 = reference_number(args[2]);
    const std::string& s1 = args[3];
    int const p3 = reference_number(args[4]);
    int const c2 = reference_number(args[5]);
    if (!(c1 >= 32 && c1 <= 254 && c2 >= 32 && c2 <= 254)) {
        require(written == code_message && status == 1);
        return;
    }
    char const mode = args.size() == 7 ? args[6][1] : '\0';
    if (console_set == CharacterSet::utf8) {
        check_utf8_line(p1, c1, p2, s1, p3, c2, mode, status);
        return;
    }
    if (console_set == CharacterSet::single_byte) {
        check_single_byte_line(p1, p2, s1, p3, status);
        return;
    }
    if (!(0 <= p1 && p1 < p2 && p2 <= p3 && p3 <= 79 && s1.size() <= static_cast<std::size_t>(p3 - p2))) {
        require(written == position_message && status == 1);
        return;
    }
    require(status == 0);
    std::string expected(static_cast<std::size_t>(p3) + 1, ' ');
    expected[static_cast<std::size_t>(p1)] = static_cast<char>(c1);
    expected.replace(static_cast<std::size_t>(p2), s1.size(), cased(s1, mode));
    expected[static_cast<std::size_t>(p3)] = static_cast<char>(c2);
    if (p3 != 79)
        expected += '\n';
    require(written == expected && written.size() <= 81);
}

} // namespace

// Like DOS with bytes as they are, like POSIX in any other set.
void console_end_full_row()
{
    if (console_set != CharacterSet::code_page_437)
        console_write("\n", 1);
}

Read console_read_key()
{
    return Read::input_ended();
}

void check_run(const std::vector<std::string>& args);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::ifstream file(FLANK_USAGE_FILE, std::ios::binary);
    usage_text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    require(!usage_text.empty());
    require(std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr);
    load_code_page_437();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 0)
        args.push_back(current);
    if (args.size() > 9)
        return -1;

    for (CharacterSet set : {CharacterSet::code_page_437, CharacterSet::utf8, CharacterSet::single_byte}) {
        console_set = set;
        use_character_set(set);
        check_run(args);
    }
    return 0;
}

void check_run(const std::vector<std::string>& args)
{
    // A copy each time: FLANK may change its string in place.
    std::vector<std::string> given = args;
    std::vector<char*> argv;
    std::string name = "flank";
    argv.push_back(name.data());
    for (std::string& a : given)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    written.clear();
    int const status = program_main(static_cast<int>(argv.size() - 1), argv.data());
    require(status == 0 || status == 1);

    bool const switch_ok = args.size() != 7 || (args[6][0] == '-' || args[6][0] == '/');
    char const flag = args.size() == 7 ? args[6][1] : 'u';
    bool const asked = (args.size() == 1 && asks_for_usage(args[0])) ||
                       (args.size() == 7 && asks_for_usage(args[6]));
    bool const misuse = (args.size() != 6 && args.size() != 7) || !switch_ok ||
                        (flag != 'u' && flag != 'l' && flag != '?');
    if (asked || misuse) {
        require(written == usage_text);
        require(status == (asked ? 0 : 1));
        return;
    }
    check_decision(args, status);
}
