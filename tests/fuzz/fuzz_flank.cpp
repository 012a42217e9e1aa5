// FLANK's whole decision in-process, from an argument vector cut out of the
// fuzzer's bytes at each zero byte. Checks the promises, not only survival.

#include "platform/console.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string written;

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
    if (!(0 <= p1 && p1 < p2 && p2 <= p3 && p3 <= 79 && s1.size() <= static_cast<std::size_t>(p3 - p2))) {
        require(written == position_message && status == 1);
        return;
    }
    require(status == 0);
    char const mode = args.size() == 7 ? args[6][1] : '\0';
    std::string expected(static_cast<std::size_t>(p3) + 1, ' ');
    expected[static_cast<std::size_t>(p1)] = static_cast<char>(c1);
    for (std::size_t i = 0; i < s1.size(); ++i) {
        char c = s1[i];
        if (mode == 'u' && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (mode == 'l' && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        expected[static_cast<std::size_t>(p2) + i] = c;
    }
    expected[static_cast<std::size_t>(p3)] = static_cast<char>(c2);
    if (p3 != 79)
        expected += '\n';
    require(written == expected && written.size() <= 81);
}

} // namespace

void console_write(const char* bytes, std::size_t count)
{
    written.append(bytes, count);
}

int console_read_key()
{
    return end_of_input;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::ifstream file(FLANK_USAGE_FILE, std::ios::binary);
    usage_text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    require(!usage_text.empty());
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

    std::vector<char*> argv;
    std::string name = "flank";
    argv.push_back(name.data());
    for (std::string& a : args)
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
        return 0;
    }
    check_decision(args, status);
    return 0;
}
