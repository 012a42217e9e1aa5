// Code page 437, the character set of the PC's DOS console: what each byte
// outside printable ASCII looks like there, as a Unicode character, and back.
#pragma once

// The character the DOS console shows for code: a picture for the control
// codes (1 is ☺, 27 is ←, 127 is ⌂), ASCII from 32 to 126.
char32_t code_page_437_character(unsigned char code);

// The code from 128 up that shows character, or 0 when there is none.
unsigned char code_page_437_code(char32_t character);

// Stands in for a character the console cannot show.
constexpr char code_page_437_unknown = '?';

// What stands in for code where the console's character set lacks its
// character, one column wide like it: an ASCII look-alike for the box
// drawing codes, '?' for anything else.
char code_page_437_stand_in(unsigned char code);
