// The command-tail splitter on tails of up to 127 bytes, as DOS gives them:
// it must stay inside storage of exactly the documented size, and quoting
// its arguments back into a tail must give the same arguments again.

#include "platform/command_tail.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t longest_tail = 127;

std::vector<std::string> split(const std::string& tail)
{
    // Exact sizes on the heap, so that AddressSanitizer sees any overrun.
    std::size_t const capacity = 2 * tail.size() + 1;
    std::size_t const slots = tail.size() / 2 + 2;
    auto const bytes = std::make_unique<char[]>(capacity);
    auto const arguments = std::make_unique<char*[]>(slots);
    auto const text = std::make_unique<char[]>(tail.size() + 1);
    tail.copy(text.get(), tail.size());
    ArgumentStorage const storage{bytes.get(), capacity, arguments.get(), slots};
    std::size_t const count = split_command_tail(text.get(), tail.size(), storage);
    if (count >= slots || arguments[count] != nullptr)
        std::abort();
    return std::vector<std::string>(arguments.get(), arguments.get() + count);
}

// Quotes one argument so that the splitter gives it back unchanged.
std::string quote(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        out += c;
        backslashes = 0;
    }
    out.append(2 * backslashes, '\\');
    return out + '"';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > longest_tail)
        return -1;
    std::string const tail(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> const arguments = split(tail);

    std::string requoted;
    for (const std::string& argument : arguments) {
        if (!requoted.empty())
            requoted += ' ';
        requoted += quote(argument);
    }
    if (split(requoted) != arguments)
        std::abort();
    return 0;
}
