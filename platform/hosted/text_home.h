// What each hosted home tells the shared text rules (console_text.cpp).
#pragma once

enum class CharacterSet {
    // Every byte shown as it stands, as the DOS console did: the C locale,
    // a console in code page 437, and any set of more than one byte that is
    // not UTF-8.
    code_page_437,
    utf8,
    // One byte a character, such as ISO-8859-1 or KOI8-R: codes and stray
    // bytes go out as the set's bytes for their characters.
    single_byte,
};

// Called once at start with the console's character set.
void use_character_set(CharacterSet set);

// In a single-byte set: the set's byte for character, or -1 when it has none.
int set_byte(char32_t character);

// In a single-byte set: the character byte stands for, or 0 when the set
// leaves it out. The shared rules take a control character as none.
char32_t set_character(unsigned char byte);

// Columns one character takes at this home's console: 0, 1 or 2.
int character_columns(char32_t character);
