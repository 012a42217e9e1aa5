#include "flank/number.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct NumberCase {
    std::string text;
    int value;
};

const NumberCase number_cases[] = {
    {"0", 0},
    {"79", 79},
    {"  8", 8},
    {"\t 8", 8},
    {"+5", 5},
    {"-3", -3},
    {"007", 7},
    {"12ab", 12},
    {"x", 0},
    {"", 0},
    {"- 3", 0},
    {"--3", 0},
    {"32767", 32767},
    {"32768", -32768},
    {"65535", -1},
    {"65539", 3},
    {"-65539", -3},
    // Long digit runs wrap like 16-bit arithmetic, without overflow.
    {"1" + std::string(98, '0') + "3", 3},
};

void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class ReadNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumber, ReadsLowSixteenBits)
{
    EXPECT_EQ(read_number(GetParam().text.c_str()), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, ReadNumber, testing::ValuesIn(number_cases));

static_assert(read_number("186") == 186, "usable in constant expressions");

} // namespace
