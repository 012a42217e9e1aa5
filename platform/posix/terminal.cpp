#include "platform/posix/terminal.h"

#include "platform/posix/signals.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int input = STDIN_FILENO;

termios found_mode;
volatile sig_atomic_t terminal_taken = 0;
bool lost = false;
int erase = -1;

// Stopped by SIGTTOU until a shell brings us to the foreground. False when
// none can: an orphaned group gets EIO instead.
bool wait_for_foreground()
{
    release_signals();
    // SIGTTOU's default even if it was ignored: it is what does the waiting.
    struct sigaction found_ttou {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigaction(SIGTTOU, &stop, &found_ttou);
    sigset_t ttou, found_mask;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &ttou, &found_mask);
    // Changes nothing, but from the background the system stops us for it,
    // and restarts it each time we are continued until we are in front.
    int result;
    do
        result = tcdrain(input);
    while (result != 0 && errno == EINTR);
    sigprocmask(SIG_SETMASK, &found_mask, nullptr);
    sigaction(SIGTTOU, &found_ttou, nullptr);
    catch_signals();
    return result == 0;
}

} // namespace

bool in_foreground()
{
    pid_t const group = tcgetpgrp(input);
    // No group at all: not our controlling terminal, so no job control.
    return group < 0 || group == getpgrp();
}

// Only while it is ours: another group's terminal is never changed.
void restore_terminal()
{
    if (terminal_taken && in_foreground())
        tcsetattr(input, TCSANOW, &found_mode);
    terminal_taken = 0;
}

void take_terminal()
{
    while (!in_foreground()) {
        if (!wait_for_foreground()) {
            lost = true;
            return;
        }
    }
    // Re-read after a stop of our own: the user may have changed settings.
    // After one from outside the found modes still hold.
    if (!terminal_taken && tcgetattr(input, &found_mode) != 0)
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
    tcsetattr(input, TCSANOW, &mode);
    cc_t const found_erase = found_mode.c_cc[VERASE];
    erase = found_erase == _POSIX_VDISABLE ? -1 : found_erase;
}

bool terminal_lost()
{
    return lost;
}

int terminal_erase()
{
    return erase;
}
