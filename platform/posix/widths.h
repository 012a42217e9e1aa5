// Columns a character takes at a UTF-8 terminal, by a table of our own: for
// when the C library has no UTF-8 locale to ask.
#pragma once

// 0 for combining marks and zero-width characters, 2 for East Asian wide
// and fullwidth ones, 1 for anything else.
int unicode_columns(char32_t character);
