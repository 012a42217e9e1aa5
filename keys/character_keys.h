// How the console's characters become keys, as the keyboard gives them and
// as a list of answers is read: a byte of code page 437 as itself, any other
// character as its code page 437 code where it has one and as a character key
// where not. The home hands in its character set and the look-ups it needs.
#pragma once

#include "keys/read.h"
#include "keys/utf8.h"

#include <cstddef>

enum class CharacterSet : unsigned char {
    // Every byte shown as it stands, as the DOS console did: the C locale,
    // a console in code page 437, and any set of more than one byte that is
    // not UTF-8.
    code_page_437,
    utf8,
    // One byte a character, such as ISO-8859-1 or KOI8-R: codes and stray
    // bytes go out as the set's bytes for their characters.
    single_byte,
};

// C0 and C1 controls and DEL: no character a console shows for itself.
constexpr bool is_control_character(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

class CharacterKeys {
public:
    // The code from 128 up that shows character in code page 437; 0 for none.
    using CodePage437Code = unsigned char (*)(char32_t character);
    // In a single-byte set: the character byte stands for; 0 for none.
    using SetCharacter = char32_t (*)(unsigned char byte);

    // Code page 437: bytes as they stand.
    constexpr CharacterKeys() = default;
    // set_character is needed in a single-byte set only.
    constexpr CharacterKeys(CharacterSet set, CodePage437Code code, SetCharacter set_character = nullptr)
        : code_(code), set_(set), set_character_(set_character)
    {
    }

    // Only these give character keys.
    constexpr bool converts() const { return set_ != CharacterSet::code_page_437; }
    // At a UTF-8 console one typed character may come as several bytes.
    constexpr bool joins_utf8() const { return set_ == CharacterSet::utf8; }

    // The key a whole character gives: ASCII its own byte, a character of
    // code page 437's upper half its code, any other a character key.
    int character_key(char32_t character) const
    {
        if (character < 0x80)
            return static_cast<int>(character);
        unsigned char const code = code_(character);
        return code != 0 ? code : first_character_key + static_cast<int>(character);
    }

    // The key one typed byte gives where bytes are not joined: in a
    // single-byte set its character's; anywhere else, and for a byte the set
    // shows nothing for (a control of the set), the byte itself.
    int byte_key(unsigned char byte) const
    {
        if (set_ != CharacterSet::single_byte || byte < 0x80)
            return byte;
        char32_t const character = set_character_(byte);
        return character != 0 && !is_control_character(character) ? character_key(character) : byte;
    }

    // Reads the first key of text as the keyboard gives it: a byte, or a
    // whole character (at a UTF-8 console, or a byte in a single-byte set).
    // Returns the bytes taken; 0 at the end.
    std::size_t text_key(const char* text, int& key) const;

private:
    // The look-ups apart: copied one by one, their addresses leave no entry
    // for the loader to fix up at start.
    CodePage437Code code_ = nullptr;
    CharacterSet set_ = CharacterSet::code_page_437;
    SetCharacter set_character_ = nullptr;
};
