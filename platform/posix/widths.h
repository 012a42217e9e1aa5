// Columns a character takes at a UTF-8 terminal, by a table of our own made
// from one Unicode version (width_table.h), the same in every POSIX build
// whatever its C library's Unicode.
#pragma once

// 0 for combining marks and format characters, 2 for East Asian wide and
// fullwidth characters and emoji, 1 for anything else, unassigned ones too.
int unicode_columns(char32_t character);
