// How a POSIX terminal or a Windows console shows text. Its home learns the
// console's character set at start: code page 437 shows every byte as one
// character, as DOS does; any other set needs codes and stray bytes
// converted, and UTF-8 counts columns by character, not by byte.
#pragma once

#include "keys/character_keys.h"

#include <cstddef>

// Ends a line whose closing character filled the last column: with a line
// end, unless the console has just moved to the next row by itself.
void console_end_full_row();

// Columns text takes on the console; counting stops once they pass limit.
std::size_t console_text_columns(const char* text, std::size_t limit);

// Writes a code page 437 code as the console shows it.
void console_write_code(int code);

// Writes text as the console shows it: the set's characters as they stand,
// a control code or any other byte as its code page 437 character, and a
// control character of the set (C1 in UTF-8) as '?'; one column each.
void console_write_text(const char* text, std::size_t count);

// How the console's characters become keys, for the keyboard and for a
// list of answers.
CharacterKeys console_character_keys();
