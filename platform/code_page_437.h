// Code page 437, the character set of the PC's DOS console: what each byte
// from 127 up looks like there, as a Unicode character, and back.
#pragma once

// The character the DOS console shows for code; below 127 that is ASCII.
char32_t code_page_437_character(unsigned char code);

// The code from 128 up that shows character, or 0 when there is none.
unsigned char code_page_437_code(char32_t character);
