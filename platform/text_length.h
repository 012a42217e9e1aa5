// The length of a zero-terminated string of bytes or of UTF-16 units.
#pragma once

#include <cstddef>

template <class Unit>
constexpr std::size_t length_of(const Unit* text)
{
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}
