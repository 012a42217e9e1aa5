#include "platform/command_tail.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// The most a DOS tail holds; the Windows build uses the same sizes per call.
constexpr std::size_t longest_tail = 127;

Arguments split(const std::string& tail)
{
    std::vector<char> bytes(2 * tail.size() + 1);
    std::vector<char*> slots(tail.size() / 2 + 2);
    ArgumentStorage const storage{bytes.data(), bytes.size(), slots.data(), slots.size()};
    std::size_t const count = split_command_tail(tail.data(), tail.size(), storage);
    EXPECT_EQ(slots[count], nullptr);
    return Arguments(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(count));
}

struct TailCase {
    std::string tail;
    Arguments arguments;
};

const TailCase tail_cases[] = {
    {"", {}},
    {" \t ", {}},
    {"3 186 8", {"3", "186", "8"}},
    {"  a \t b  ", {"a", "b"}},
    {"\"a b\" c", {"a b", "c"}},
    {"\"a\tb\"", {"a\tb"}},
    {"a\"b c\"d", {"ab cd"}},
    {"\"\"", {""}},
    {"a \"\" b", {"a", "", "b"}},
    {"\"unclosed quote", {"unclosed quote"}},
    {"\\\"a", {"\"a"}},
    {"\\\\\"a b\"", {"\\a b"}},
    {"\\\\\\\"a", {"\\\"a"}},
    {"a\\b", {"a\\b"}},
    {"a\\\\b", {"a\\\\b"}},
    {"trailing\\", {"trailing\\"}},
    {"\"\\\\\"", {"\\"}},
};

void PrintTo(const TailCase& c, std::ostream* out)
{
    *out << "tail [" << c.tail << ']';
}

class SplitCommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(SplitCommandTail, FollowsTheQuotingRules)
{
    EXPECT_EQ(split(GetParam().tail), GetParam().arguments) << "tail: " << GetParam().tail;
}

INSTANTIATE_TEST_SUITE_P(Table, SplitCommandTail, testing::ValuesIn(tail_cases));

// Storage surrounded by guard bytes that must survive whatever the tail holds.
class GuardedStorage {
public:
    GuardedStorage(std::size_t capacity, std::size_t slots) : capacity_(capacity), slots_(slots)
    {
        bytes_.fill(guard);
        pointers_.fill(&guard_target_);
    }

    ArgumentStorage storage()
    {
        return {bytes_.data() + margin, capacity_, pointers_.data() + margin, slots_};
    }

    bool guards_intact() const
    {
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            bool const inside = i >= margin && i < margin + capacity_;
            if (!inside && bytes_[i] != guard)
                return false;
        }
        for (std::size_t i = 0; i < pointers_.size(); ++i) {
            bool const inside = i >= margin && i < margin + slots_;
            if (!inside && pointers_[i] != &guard_target_)
                return false;
        }
        return true;
    }

private:
    static constexpr std::size_t margin = 16;
    static constexpr char guard = '\x5a';
    std::size_t capacity_;
    std::size_t slots_;
    char guard_target_ = 0;
    std::array<char, 2 * longest_tail + 1 + 2 * margin> bytes_;
    std::array<char*, longest_tail + 2 * margin> pointers_;
};

TEST(SplitCommandTail, NeverWritesOutsideSmallStorage)
{
    const std::string tails[] = {
        std::string(longest_tail, 'a'),
        [] { std::string t; while (t.size() < longest_tail) t += "a "; return t; }(),
        [] { std::string t; while (t.size() < longest_tail) t += "\"\" "; return t; }(),
        std::string(longest_tail, '"'),
        std::string(longest_tail, '\\') ,
    };
    for (const std::string& tail : tails) {
        for (std::size_t capacity = 0; capacity <= 8; ++capacity) {
            for (std::size_t slots = 0; slots <= 4; ++slots) {
                GuardedStorage guarded(capacity, slots);
                std::size_t const count = split_command_tail(tail.data(), tail.size(), guarded.storage());
                EXPECT_TRUE(guarded.guards_intact()) << "capacity " << capacity << ", slots " << slots;
                EXPECT_LT(count, slots == 0 ? 1 : slots);
            }
        }
    }
}

TEST(SplitCommandTail, TwiceTheTailPlusOneAlwaysSuffices)
{
    // One-byte arguments cost two bytes each: the worst case.
    std::string tail;
    for (int i = 0; i < 64; ++i)
        tail += "x ";
    tail.resize(longest_tail);
    Arguments const arguments = split(tail);
    ASSERT_EQ(arguments.size(), 64u);
    EXPECT_EQ(arguments.back(), "x");
}

} // namespace
