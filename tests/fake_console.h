// A console of the tests' own beneath the shared text rules: what is written
// collects in written, and a fixed width rule and ISO-8859-1 stand in for
// the C library's or the system's. It defines the home's functions, so one
// file of each test program includes it.
#pragma once

#include "platform/console.h"
#include "platform/hosted/text_home.h"

#include <cstddef>
#include <string>

std::string written;

void console_write(const char* bytes, std::size_t count)
{
    written.append(bytes, count);
}

bool console_flush()
{
    return true;
}

// Simple enough to model: CJK ideographs take two columns, combining
// diacritics none.
int character_columns(char32_t character)
{
    if (character >= 0x0300 && character <= 0x036F)
        return 0;
    return character >= 0x4E00 && character <= 0x9FFF ? 2 : 1;
}

// ISO-8859-1, whose 80..9F are controls, with one best-fit look-alike of the
// kind a system's conversion may pick, which must never be written.
int set_byte(char32_t character)
{
    if (character == U'\u2551')
        return 0xA6;  // the broken bar, not the double one
    return character <= 0xFF ? static_cast<int>(character) : -1;
}

char32_t set_character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? 0 : byte;
}
