#include "platform/posix/job_control.h"

#include "platform/posix/signals.h"
#include "platform/posix/terminal.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <termios.h>
#include <unistd.h>

namespace {

bool lost = false;
// Whether we lead the terminal's session: its hang-up sends us SIGHUP.
bool controls_terminal = false;
// The system may let us read the other end's close before it sends the
// hang-up's SIGHUP; a bound only for a terminal that never hangs up.
constexpr timespec hang_up_wait{2, 0};

// The terminal and every signal as before we started: what a signal that
// ends or stops us finds. Safe in a handler.
void give_back()
{
    restore_terminal();
    release_signals();
}

// The signal acts as it would have without us. Returns only from a stop,
// once we are continued, in front or behind.
void give_way_to(int number)
{
    give_back();
    // The same signal, so that the shell reports the end or the stop as it
    // came.
    raise(number);
}

// A fault cannot wait for the check between waits: its handler gives the
// terminal back at once.
void on_fault(int number, siginfo_t* info, void*)
{
    // A real fault comes again on return and ends us as it would have (a
    // core, or a sanitizer's report); one sent by a process (a code of zero
    // or less) has to be raised again.
    if (info->si_code <= 0)
        give_way_to(number);
    else
        give_back();
}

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
        result = tcdrain(terminal_input);
    while (result != 0 && errno == EINTR);
    sigprocmask(SIG_SETMASK, &found_mask, nullptr);
    sigaction(SIGTTOU, &found_ttou, nullptr);
    catch_signals();
    return result == 0;
}

bool is_stop_signal(int number)
{
    for (int stop : stop_signals) {
        if (number == stop)
            return true;
    }
    return false;
}

[[noreturn]] void die_by(int number)
{
    give_way_to(number);
    // Only an action changed under us leaves us here.
    _exit(128 + number);
}

void stop_by(int number)
{
    give_way_to(number);
    catch_signals();
    take_terminal_in_front();
}

} // namespace

void take_terminal_for_keys()
{
    take_signals(on_fault);
    controls_terminal = tcgetsid(terminal_input) == getpid();
    take_terminal_in_front();
    atexit(restore_terminal);
}

bool act_on_signals()
{
    if (!take_any_signal())
        return false;
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGCONT && !is_stop_signal(number) && take_signal(number))
            die_by(number);
    }
    for (int number : stop_signals) {
        if (take_signal(number))
            stop_by(number);
    }
    if (take_signal(SIGCONT))
        take_terminal_in_front();  // stopped by something else; the shell may have reset us
    return true;
}

void take_terminal_in_front()
{
    while (!in_foreground()) {
        if (!wait_for_foreground()) {
            lost = true;
            return;
        }
    }
    take_terminal();
}

bool terminal_lost()
{
    return lost;
}

void act_on_terminal_end()
{
    take_pending_signals();
    if (controls_terminal)
        await_signal(SIGHUP, hang_up_wait);
    act_on_signals();
}
