// The DOS console shows each byte as its code page 437 character, one column
// wide, and moves to the next row by itself after the last column: text goes
// out exactly as it stands.
#pragma once

#include <cstddef>

// Ends a line whose closing character filled the last column: with a line
// end, unless standard output is the console, which is on the next row already.
void console_end_full_row();

// Counting stops once past limit: anything longer fits no line.
constexpr std::size_t console_text_columns(const char* text, std::size_t limit)
{
    std::size_t length = 0;
    while (length <= limit && text[length] != '\0')
        ++length;
    return length;
}

inline void console_write_code(int code)
{
    char const byte = static_cast<char>(code);
    console_write(&byte, 1);
}

inline void console_write_text(const char* text, std::size_t count)
{
    console_write(text, count);
}

// Keys are bytes as they stand, typed or listed: known when the program is
// built, so that nothing of the character keys comes into it.
struct ByteKeys {
    static constexpr bool converts() { return false; }

    static constexpr std::size_t text_key(const char* text, int& key)
    {
        key = static_cast<unsigned char>(*text);
        return key != 0 ? 1 : 0;
    }
};

constexpr ByteKeys console_character_keys()
{
    return ByteKeys();
}
