// The terminal PICKONE reads its keys at: its modes, read and set. Taken
// only while our group is in the foreground: no echo, no line editing,
// Enter as CR, the signal keys left to the system.
#pragma once

#include <ctime>
#include <unistd.h>

// The terminal is the one at standard input.
constexpr int terminal_input = STDIN_FILENO;

// Takes the terminal for keys, keeping the modes found to put back. Only
// while in the foreground.
void take_terminal();
// Puts the found modes back while the terminal is ours. Safe in a handler.
void restore_terminal();
bool in_foreground();
// The found erase character, which is Backspace; -1 when there is none.
int terminal_erase();

// A wait in milliseconds as pselect takes it: nanoseconds stay below a second.
constexpr timespec wait_time(int ms)
{
    timespec wait{};
    wait.tv_sec = ms / 1000;
    wait.tv_nsec = (ms % 1000) * 1000000L;
    return wait;
}
