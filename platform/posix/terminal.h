// The terminal PICKONE reads its keys at, taken only while its group is in
// the foreground: no echo, no line editing, Enter as CR, the signal keys left
// to the system. The modes found are put back on every way out.
#pragma once

#include <ctime>

// Takes the terminal, first waiting, stopped, until a shell brings us to the
// foreground; gives up when none can (terminal_lost).
void take_terminal();
// Puts the found modes back while the terminal is ours. Safe in a handler.
void restore_terminal();
bool in_foreground();
// A background group that no shell can resume: no key can come.
bool terminal_lost();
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
