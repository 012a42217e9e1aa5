// Code page 437, the character set of the PC's DOS console: what each byte
// from 127 up looks like there, as a Unicode character, and back.
#pragma once

// The character the DOS console shows for code; below 127 that is ASCII.
char32_t code_page_437_character(unsigned char code);

// The code from 128 up that shows character, or 0 when there is none.
unsigned char code_page_437_code(char32_t character);

// What stands in for code where the console's character set lacks its
// character, one column wide like it: an ASCII look-alike for the box
// drawing codes, '?' for anything else.
char code_page_437_stand_in(unsigned char code);
