// How a POSIX terminal or a Windows console shows text. Its home learns the
// console's character set at start: code page 437 shows every byte as one
// character, as DOS does; any other set needs codes and stray bytes
// converted, and UTF-8 counts columns by character, not by byte.
#pragma once

#include <cstddef>

// True unless the console shows code page 437, where codes and text go out
// as the bytes they are and every key is a byte.
bool console_converts_text();

// True at a UTF-8 console, where one typed character may come as several bytes.
bool console_is_utf8();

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

// Reads the first key of text, as the keyboard gives it: a byte, or a
// character (at a UTF-8 console, or a byte in a single-byte set) as its code
// page 437 code where it has one and as a character key where not. Returns
// the bytes taken; 0 at the end.
std::size_t console_text_key(const char* text, int& key);

// The key a whole character gives: ASCII its own byte, a character of code
// page 437's upper half its code, any other a character key.
int console_character_key(char32_t character);

// The key one typed byte gives at a console that is not UTF-8: in a
// single-byte set its character's, as console_text_key reads it; anywhere
// else, and for a byte the set shows nothing for, the byte itself.
int console_byte_key(unsigned char byte);
