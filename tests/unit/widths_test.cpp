// The program's own width table, for a UTF-8 terminal whose locale the C
// library lacks, against the C library's widths in C.UTF-8: every code
// point the table covers, and each one just outside a range of it.

#include "platform/posix/widths.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Beside a range of the table, yet left out of it: the table has the common
// blocks only, and these start or end a block it leaves out.
constexpr char32_t left_out[] = {
    0x08FF,  // the marks of Arabic Extended-A, before Devanagari's
    0x1B00,  // Balinese's, after the extended combining marks
    0xA980,  // Javanese's, after Hangul Jamo Extended-A
    // The hexagrams between the ideographs: two columns to glibc, but one
    // in Unicode's East Asian widths before its version 16, and at many
    // terminals still.
    0x4DC0,
    0x4DFF,
};

// Whose width Unicode changed, so that C libraries differ by age: the
// Hangul filler is two columns to glibc 2.36 and none from 2.41 on, which
// follow Unicode 16 in taking it as a default-ignorable character.
constexpr char32_t changed_width[] = {0x3164};

template <std::size_t N>
bool is_among(const char32_t (&characters)[N], char32_t character)
{
    for (char32_t c : characters) {
        if (c == character)
            return true;
    }
    return false;
}

std::string hex(char32_t character)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

class WidthTable : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }

    void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(WidthTable, AgreesWithTheCLibraryInAndJustOutsideEachRange)
{
    // Outside the table every character takes one column.
    auto const covered = [](char32_t character) { return unicode_columns(character) != 1; };
    std::vector<std::string> differ;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        int const library = wcwidth(static_cast<wchar_t>(c));
        // Unassigned in the C library's Unicode, so it has no width: the
        // table gives a block's gaps the block's width on purpose.
        if (library < 0)
            continue;
        bool const beside = !covered(c) && ((c > 0 && covered(c - 1)) || covered(c + 1));
        if (!covered(c) && !(beside && !is_among(left_out, c)))
            continue;
        if (unicode_columns(c) != library && !is_among(changed_width, c))
            differ.push_back(hex(c) + ": the table " + std::to_string(unicode_columns(c)) + ", the C library "
                             + std::to_string(library));
    }
    std::string shown;
    for (std::size_t i = 0; i < differ.size() && i < 20; ++i)
        shown += differ[i] + "\n";
    EXPECT_TRUE(differ.empty()) << differ.size() << " code points differ, among them\n" << shown;
}

} // namespace
