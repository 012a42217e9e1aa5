// What each hosted home tells the shared text rules (console_text.cpp).
#pragma once

#include "keys/character_keys.h"

// Called once at start with the console's character set.
void use_character_set(CharacterSet set);

// In a single-byte set: the set's byte for character, or -1 when it has none.
int set_byte(char32_t character);

// In a single-byte set: the character byte stands for, or 0 when the set
// leaves it out. The shared rules take a control character as none.
char32_t set_character(unsigned char byte);

// Columns one character takes at this home's console: 0, 1 or 2.
int character_columns(char32_t character);
