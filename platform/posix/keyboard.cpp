// Keys on POSIX. At a terminal: no echo, no line editing, Enter as CR, the
// signal keys left to the system, escape sequences decoded to DOS key bytes,
// and the terminal put back as found on every way out. Anything else is read
// byte by byte, unchanged.

#include "platform/console.h"
#include "platform/posix/errors.h"
#include "platform/posix/keys/key_reader.h"
#include "platform/posix/keys/terminfo.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int input = STDIN_FILENO;

// Signals whose default action ends the process and which come from
// outside: the handler notes them, the wait for a key acts on them.
constexpr int ending_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGXFSZ, SIGPIPE,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Signals that stop us, from the keyboard (Ctrl-Z) or sent from outside:
// the terminal goes back first, and is taken again once we are continued.
constexpr int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// Raised by the instruction that failed, so they cannot wait: the handler
// puts the terminal back at once. Never blocked.
constexpr int fault_signals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

sigset_t noted_signals;  // caught, and blocked except inside pselect
sigset_t caught_signals;  // noted or faults, unless ignored when we started
sigset_t open_mask;  // the mask while waiting or stopped: ours all open
struct sigaction found_actions[NSIG];
volatile sig_atomic_t signal_arrived[NSIG];
volatile sig_atomic_t any_signal_arrived = 0;

enum class Input { unknown, terminal, stream };
Input input_kind = Input::unknown;

termios found_mode;
volatile sig_atomic_t terminal_taken = 0;
bool terminal_lost = false;  // a background group no shell can resume
constinit KeyTable key_table;
constinit KeyReader reader(key_table);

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

void note_signal(int number)
{
    signal_arrived[number] = 1;
    any_signal_arrived = 1;
}

void on_fault(int number, siginfo_t* info, void*)
{
    restore_terminal();
    sigaction(number, &found_actions[number], nullptr);
    // A real fault comes again on return and ends us as it would have
    // (a core, or a sanitizer's report); one sent by a process (a code of
    // zero or less) has to be raised again.
    if (info->si_code <= 0)
        raise(number);
}

template <typename Action>
void for_each_caught(Action action)
{
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&caught_signals, number) == 1)
            action(number);
    }
}

// Ours: noted signals wait for the check between waits.
void catch_signals()
{
    sigprocmask(SIG_BLOCK, &noted_signals, nullptr);
    for_each_caught([](int number) {
        struct sigaction action {};
        sigfillset(&action.sa_mask);
        if (sigismember(&noted_signals, number) == 1) {
            action.sa_handler = note_signal;
        } else {
            action.sa_sigaction = on_fault;
            action.sa_flags = SA_SIGINFO;
        }
        sigaction(number, &action, nullptr);
    });
}

// While stopped or waiting to be foregrounded the terminal is not ours, and
// every signal acts as it did before we started: one that ends us does so
// as soon as we are continued (kill and timeout send SIGCONT after it),
// with no handler of ours that would only stop us again.
void release_signals()
{
    for_each_caught([](int number) { sigaction(number, &found_actions[number], nullptr); });
    sigprocmask(SIG_SETMASK, &open_mask, nullptr);
}

void prepare_signals()
{
    sigemptyset(&noted_signals);
    for (int number : ending_signals)
        sigaddset(&noted_signals, number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        sigaddset(&noted_signals, number);
    for (int number : stop_signals)
        sigaddset(&noted_signals, number);
    sigaddset(&noted_signals, SIGCONT);

    caught_signals = noted_signals;
    for (int number : fault_signals)
        sigaddset(&caught_signals, number);
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&caught_signals, number) != 1)
            continue;
        sigaction(number, nullptr, &found_actions[number]);
        // Ignored when we started (a background job): left so.
        if (found_actions[number].sa_handler == SIG_IGN) {
            sigdelset(&caught_signals, number);
            sigdelset(&noted_signals, number);
        }
    }

    sigprocmask(SIG_BLOCK, nullptr, &open_mask);
    for_each_caught([](int number) { sigdelset(&open_mask, number); });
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
        result = tcdrain(input);
    while (result != 0 && errno == EINTR);
    sigprocmask(SIG_SETMASK, &found_mask, nullptr);
    sigaction(SIGTTOU, &found_ttou, nullptr);
    catch_signals();
    return result == 0;
}

void take_terminal()
{
    while (!in_foreground()) {
        if (!wait_for_foreground()) {
            terminal_lost = true;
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
    cc_t const erase = found_mode.c_cc[VERASE];
    reader.set_erase(erase == _POSIX_VDISABLE ? -1 : erase);
}

[[noreturn]] void die_by(int number)
{
    restore_terminal();
    signal(number, SIG_DFL);
    raise(number);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    _exit(128 + number);
}

bool is_stop_signal(int number)
{
    for (int stop : stop_signals) {
        if (number == stop)
            return true;
    }
    return false;
}

void stop_for_job_control(int number)
{
    restore_terminal();
    release_signals();
    // The same signal, so that the shell reports the stop as it came.
    raise(number);
    // Continued, in front or behind.
    catch_signals();
    take_terminal();
}

bool arrived(int number)
{
    bool const got = signal_arrived[number];
    signal_arrived[number] = 0;
    return got;
}

void act_on_signals()
{
    if (!any_signal_arrived)
        return;
    any_signal_arrived = 0;
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGCONT && !is_stop_signal(number) && arrived(number))
            die_by(number);
    }
    for (int number : stop_signals) {
        if (arrived(number))
            stop_for_job_control(number);
    }
    if (arrived(SIGCONT))
        take_terminal();  // stopped by something else; the shell may have reset us
}

// Bytes read ahead and not used go back to a file for the next reader; a
// pipe cannot take them back.
void give_back_read_ahead()
{
    auto const unused = static_cast<off_t>(reader.bytes_waiting());
    if (unused > 0)
        lseek(input, -unused, SEEK_CUR);
}

int read_failed(int error)
{
    report_error("cannot read the keys", error);
    return end_of_input;
}

void start()
{
    if (!isatty(input)) {
        input_kind = Input::stream;
        atexit(give_back_read_ahead);
        return;
    }
    // The terminal's own rows first; nothing is sent to it, so it stays in
    // the keypad mode it was found in and the built-in rows cover both.
    learn_terminal_keys(std::getenv("TERM"), key_table);
    key_table.use_built_in_rows();
    reader.decode_terminal(sequence_wait_from(std::getenv("ESCDELAY")));
    input_kind = Input::terminal;
    prepare_signals();
    catch_signals();
    take_terminal();
    atexit(restore_terminal);
}

// A byte, timed_out, or end_of_input. Blocks in the kernel until then.
int wait_for_byte(int timeout_ms)
{
    for (;;) {
        act_on_signals();
        if (terminal_lost)
            return end_of_input;
        // pselect, not ppoll: glibc's fortified ppoll drops a 64-bit time_t
        // on 32-bit builds and never waits.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(input, &readable);
        timespec const wait = wait_time(timeout_ms < 0 ? 0 : timeout_ms);
        int const ready = pselect(input + 1, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &wait, &open_mask);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return read_failed(errno);
        }
        if (ready == 0)
            return timed_out;
        unsigned char byte;
        ssize_t const got = read(input, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0 && errno == EIO && !in_foreground()) {
            // Read from behind, with SIGTTIN held: wait to be brought back,
            // as the stop that SIGTTIN gives would.
            take_terminal();
            continue;
        }
        return got == 0 ? end_of_input : read_failed(errno);
    }
}

int read_stream_byte()
{
    for (;;) {
        unsigned char byte;
        // One byte at a time: what we do not take stays for the next reader.
        ssize_t const got = read(input, &byte, 1);
        if (got == 1)
            return byte;
        if (got == 0)
            return end_of_input;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return read_failed(errno);
        // Non-blocking input (a parent's setting on a shared pipe): wait.
        pollfd readable{input, POLLIN, 0};
        if (poll(&readable, 1, -1) < 0 && errno != EINTR)
            return read_failed(errno);
    }
}

} // namespace

int console_read_key()
{
    if (input_kind == Input::unknown)
        start();
    if (input_kind == Input::stream)
        return reader.next_key([](int) { return read_stream_byte(); });
    return reader.next_key(wait_for_byte);
}
