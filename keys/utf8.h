// UTF-8, strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>

// Reads one character from text; returns the bytes it takes, or 0 when the
// bytes there are not valid UTF-8 (a lone byte, say, from a DOS batch file).
constexpr std::size_t utf8_decode(const unsigned char* text, std::size_t count, char32_t& character)
{
    if (count == 0)
        return 0;
    unsigned char const lead = text[0];
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
        character = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
        character = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
        character = lead & 0x07u;
    } else {
        return 0;
    }
    if (count < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (text[i] & 0x3Fu);
    }
    if (character < lowest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return 0;
    return length;
}

constexpr std::size_t utf8_longest = 4;

// The bytes a character takes that starts with lead; 1 for a byte that
// starts none, as it then stands alone.
constexpr std::size_t utf8_sequence_length(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

constexpr bool utf8_is_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Writes character's UTF-8 form to out; returns its length.
constexpr std::size_t utf8_encode(char32_t character, char* out)
{
    auto const byte = [](char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
    if (character < 0x80) {
        out[0] = byte(character);
        return 1;
    }
    if (character < 0x800) {
        out[0] = byte(0xC0 | (character >> 6));
        out[1] = byte(0x80 | (character & 0x3F));
        return 2;
    }
    if (character < 0x10000) {
        out[0] = byte(0xE0 | (character >> 12));
        out[1] = byte(0x80 | ((character >> 6) & 0x3F));
        out[2] = byte(0x80 | (character & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (character >> 18));
    out[1] = byte(0x80 | ((character >> 12) & 0x3F));
    out[2] = byte(0x80 | ((character >> 6) & 0x3F));
    out[3] = byte(0x80 | (character & 0x3F));
    return 4;
}
