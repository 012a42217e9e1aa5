#include "platform/posix/terminal.h"

#include <csignal>
#include <termios.h>

namespace {

termios found_mode;
volatile sig_atomic_t terminal_taken = 0;
int erase = -1;

} // namespace

bool in_foreground()
{
    pid_t const group = tcgetpgrp(terminal_input);
    // No group at all: not our controlling terminal, so no job control.
    return group < 0 || group == getpgrp();
}

// Only while it is ours: another group's terminal is never changed.
void restore_terminal()
{
    if (terminal_taken && in_foreground())
        tcsetattr(terminal_input, TCSANOW, &found_mode);
    terminal_taken = 0;
}

void take_terminal()
{
    // Re-read after a stop of our own: the user may have changed settings.
    // After one from outside the found modes still hold.
    if (!terminal_taken && tcgetattr(terminal_input, &found_mode) != 0)
        return;
    termios mode = found_mode;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    // Without IXON, Ctrl-S and Ctrl-Q are keys like the others.
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    // Noted first: a fault signal may come between the two, and its handler
    // must then put the found modes back.
    terminal_taken = 1;
    // TCSANOW, not TCSAFLUSH: keys typed ahead must survive.
    tcsetattr(terminal_input, TCSANOW, &mode);
    cc_t const found_erase = found_mode.c_cc[VERASE];
    erase = found_erase == _POSIX_VDISABLE ? -1 : found_erase;
}

int terminal_erase()
{
    return erase;
}
