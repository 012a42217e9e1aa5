// The small surface each home supplies to the programs: start, text output and keys.
#pragma once

#include "keys/read.h"

#include <cstddef>

// The program's own main routine; the home's start-up code calls it with the
// argument vector and hands its result back as the exit status (low 8 bits).
int program_main(int argc, char** argv);

// Each program's own name, for the home's messages on the error stream, and
// the status it ends with when its home cannot run it at all.
extern const char program_name[];
extern const int cannot_run_status;

// The columns of the DOS console, which FLANK's line may fill.
constexpr int dos_console_columns = 80;

// Writes bytes to standard output in text mode: each '\n' goes out as the
// home's line end, every other byte unchanged. Every home holds them back
// until its buffer is full or console_flush, which a program calls before
// it ends: a line written piece by piece still goes out in one write.
void console_write(const char* bytes, std::size_t count);

// Sends what is held back. False when any output was lost; the home has then
// named the cause on the error stream, unless the reader simply went away.
bool console_flush();

template <std::size_t N>
void console_write(const char (&text)[N])
{
    console_write(text, N - 1);
}

// Waits for the next key, without echo: a byte, or a character key. A key
// with no character code arrives as two calls: 0, then its PC scan code.
// Gives the end of the input once redirected input is used up or cannot be
// read (the home has then said why on the error stream).
Read console_read_key();

// How the console shows text: each home has its own console_text.h on the
// include path (DOS: every byte as it stands; POSIX and Windows: bytes or
// UTF-8, as the console's character set is).
#include "console_text.h"

