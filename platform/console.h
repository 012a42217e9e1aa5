// The small surface each home supplies to the programs: start, text output and keys.
#pragma once

#include <cstddef>

// The program's own main routine; the home's start-up code calls it with the
// argument vector and hands its result back as the exit status (low 8 bits).
int program_main(int argc, char** argv);

// Writes bytes to standard output in text mode: each '\n' goes out as the
// home's line end, every other byte unchanged. Write failures are not reported.
void console_write(const char* bytes, std::size_t count);

template <std::size_t N>
void console_write(const char (&text)[N])
{
    console_write(text, N - 1);
}

constexpr int end_of_input = -1;

// Waits for the next key byte, without echo. A key with no character code
// arrives as two calls: 0, then its PC scan code. Returns end_of_input once
// redirected input is used up.
int console_read_key();

// How the console shows text: each home has its own console_text.h on the
// include path (DOS: every byte as it stands; POSIX and Windows: bytes or
// UTF-8, as the console's character set is).
#include "console_text.h"

