// Lenient reading of decimal command-line numbers into a signed 16-bit value.
#pragma once

#include <cstdint>

// Leading blanks and tabs, one optional sign, then digits up to the first
// other byte. Anything malformed reads as what its digits give (x is 0,
// 12ab is 12); only the low 16 bits count, so 65539 reads as 3.
constexpr std::int16_t read_number(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Unsigned so that long digit strings wrap instead of overflowing.
    std::uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
    if (negative)
        value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
}
