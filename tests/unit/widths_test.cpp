// The program's own width table: characters whose width says which rule
// made it, and the look-up at the edges of every run the table holds.

#include "platform/posix/width_table.h"
#include "platform/posix/widths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Width {
    char32_t character;
    int columns;
};

const Width widths[] = {
    {U'a', 1},
    {U'\u00E9', 1},
    {U'\u2551', 1},
    {U'\u00AD', 1},      // the soft hyphen shows as one
    {U'\u0378', 1},      // unassigned
    {U'\u0600', 1},      // a prepended mark, shown over the digits after it
    {U'\u0301', 0},      // a combining mark
    {U'\u20DD', 0},      // an enclosing one
    {U'\u200B', 0},      // a format character
    {U'\uFE0F', 0},      // the emoji variation selector
    {U'\U000E0001', 0},  // a tag
    {U'\u1160', 0},      // a Hangul vowel, which joins its syllable
    {U'\uD7B0', 0},
    {U'\u1100', 2},      // a Hangul leading consonant
    {U'\u65E5', 2},
    {U'\uAC00', 2},
    {U'\uFF21', 2},      // fullwidth
    {U'\uFF61', 1},      // halfwidth forms stay narrow
    {U'\u3248', 1},      // ambiguous: narrow, as outside East Asia
    {U'\u4DC0', 1},      // the hexagrams are neutral
    {U'\U0001F600', 2},
    {U'\U0001F972', 2},  // Unicode 13's emoji
    {U'\U0001FAE8', 2},  // and Unicode 15's
    {U'\U0001F321', 1},  // a pictograph shown as text by default
    {U'\U0001F1E6', 1},  // a lone regional indicator; only a pair is a flag
    {U'\U0002FFFD', 2},  // unassigned, in the plane kept for ideographs
    {U'\U0010FFFF', 1},
};

std::string hex(char32_t character)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

TEST(WidthTable, EachRuleGivesItsWidth)
{
    for (const Width& w : widths)
        EXPECT_EQ(unicode_columns(w.character), w.columns) << hex(w.character);
}

// Every run's first and last code point have its width, and the code points
// just outside it another, unless the next run of that width starts there.
template <std::size_t N>
void check_edges(const std::uint32_t (&runs)[N], int columns)
{
    for (std::size_t i = 0; i < N; ++i) {
        char32_t const first = runs[i] >> width_run_length_bits;
        char32_t const last = first + (runs[i] & ((1u << width_run_length_bits) - 1));
        EXPECT_EQ(unicode_columns(first), columns) << hex(first);
        EXPECT_EQ(unicode_columns(last), columns) << hex(last);
        bool const joined_before = i > 0 && (runs[i - 1] >> width_run_length_bits) +
                                                    (runs[i - 1] & ((1u << width_run_length_bits) - 1)) + 1 == first;
        bool const joined_after = i + 1 < N && (runs[i + 1] >> width_run_length_bits) == last + 1;
        if (first > 0 && !joined_before)
            EXPECT_NE(unicode_columns(first - 1), columns) << hex(first - 1);
        if (!joined_after)
            EXPECT_NE(unicode_columns(last + 1), columns) << hex(last + 1);
    }
}

TEST(WidthTable, LooksUpEveryRunToItsEdges)
{
    check_edges(no_column_runs, 0);
    check_edges(two_column_runs, 2);
}

} // namespace
