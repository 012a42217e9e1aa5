// Keys on POSIX. At a terminal: no echo, no line editing, Enter as CR, the
// signal keys left to the system, escape sequences decoded to DOS key bytes,
// and the terminal put back as found on every way out. Anything else is read
// byte by byte, unchanged.

#include "platform/console.h"
#include "platform/hosted/utf8_keys.h"
#include "platform/posix/key_decoder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int input = STDIN_FILENO;

constexpr int fatal_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int caught_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT};
constexpr int caught_count = sizeof caught_signals / sizeof caught_signals[0];

volatile sig_atomic_t signal_arrived[caught_count];

enum class Input { unknown, terminal, stream };
Input input_kind = Input::unknown;

termios found_mode;
bool terminal_taken = false;
sigset_t waiting_mask;
KeyDecoder decoder;
Utf8Keys joiner;
// Key bytes decided but not yet handed out.
unsigned char ready_keys[2 * utf8_longest];
int ready_count = 0;
int ready_next = 0;

void note_signal(int number)
{
    for (int i = 0; i < caught_count; ++i) {
        if (caught_signals[i] == number)
            signal_arrived[i] = 1;
    }
}

void take_terminal()
{
    // Re-read after a stop: the user may have changed settings meanwhile.
    if (!terminal_taken && tcgetattr(input, &found_mode) != 0)
        return;
    termios mode = found_mode;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed ahead must survive.
    tcsetattr(input, TCSANOW, &mode);
    terminal_taken = true;
    cc_t const erase = found_mode.c_cc[VERASE];
    decoder.set_erase(erase == _POSIX_VDISABLE ? -1 : erase);
}

void restore_terminal()
{
    if (terminal_taken)
        tcsetattr(input, TCSANOW, &found_mode);
    terminal_taken = false;
}

void unblock(int number)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

[[noreturn]] void die_by(int number)
{
    restore_terminal();
    signal(number, SIG_DFL);
    raise(number);
    unblock(number);
    _exit(128 + number);
}

void stop_for_job_control()
{
    restore_terminal();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    unblock(SIGTSTP);
    // Running again: SIGTSTP was delivered and we are continued.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigfillset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    take_terminal();
}

void act_on_signals()
{
    for (int i = 0; i < caught_count; ++i) {
        if (!signal_arrived[i])
            continue;
        signal_arrived[i] = 0;
        int const number = caught_signals[i];
        for (int fatal : fatal_signals) {
            if (number == fatal)
                die_by(number);
        }
        if (number == SIGTSTP)
            stop_for_job_control();
        else if (number == SIGCONT)
            take_terminal();  // stopped by something else; the shell may have reset us
    }
}

void catch_signals()
{
    sigset_t caught;
    sigemptyset(&caught);
    for (int number : caught_signals)
        sigaddset(&caught, number);
    // Blocked except inside ppoll, so a signal never slips in between the
    // check and the wait.
    sigprocmask(SIG_BLOCK, &caught, &waiting_mask);
    for (int number : caught_signals)
        sigdelset(&waiting_mask, number);

    for (int number : caught_signals) {
        struct sigaction previous {};
        sigaction(number, nullptr, &previous);
        // Ignored when we started (a background job): leave it so.
        if (previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = note_signal;
        action.sa_mask = caught;
        sigaction(number, &action, nullptr);
    }
}

void start()
{
    if (!isatty(input)) {
        input_kind = Input::stream;
        return;
    }
    input_kind = Input::terminal;
    catch_signals();
    take_terminal();
    atexit(restore_terminal);
}

constexpr int timed_out = -2;

// A byte, timed_out, or end_of_input. Blocks in the kernel until then.
int wait_for_byte(int timeout_ms)
{
    for (;;) {
        act_on_signals();
        pollfd request{input, POLLIN, 0};
        timespec const wait{0, static_cast<long>(timeout_ms) * 1000000L};
        int const ready = ppoll(&request, 1, timeout_ms < 0 ? nullptr : &wait, &waiting_mask);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return end_of_input;
        }
        if (ready == 0)
            return timed_out;
        unsigned char byte;
        ssize_t const got = read(input, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return end_of_input;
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
        if (got < 0 && errno == EINTR)
            continue;
        return end_of_input;
    }
}

void deliver(const unsigned char* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        ready_keys[ready_count++] = bytes[i];
}

void deliver_held()
{
    KeyRun const held = joiner.flush();
    deliver(held.bytes, held.count);
}

// At a UTF-8 console the bytes of one typed character are joined into its
// code; keys that arrive as 0 and a scan code are never joined.
void take_key(const unsigned char* bytes, int count)
{
    if (!console_converts_text()) {
        deliver(bytes, count);
    } else if (count == 1) {
        KeyRun const run = joiner.feed(bytes[0]);
        deliver(run.bytes, run.count);
    } else {
        deliver_held();
        deliver(bytes, count);
    }
}

} // namespace

int console_read_key()
{
    if (input_kind == Input::unknown)
        start();
    for (;;) {
        if (ready_next < ready_count)
            return ready_keys[ready_next++];
        ready_count = ready_next = 0;

        bool const stream = input_kind == Input::stream;
        bool const waiting = decoder.pending() || joiner.pending();
        int const got = stream ? read_stream_byte() : wait_for_byte(waiting ? sequence_wait_ms : -1);
        if (got == end_of_input) {
            if (!joiner.pending())
                return end_of_input;
            deliver_held();
        } else if (got == timed_out) {
            deliver_held();
            KeyBytes const key = decoder.time_out();
            take_key(key.bytes, key.count);
        } else if (stream) {
            auto const byte = static_cast<unsigned char>(got);
            take_key(&byte, 1);
        } else {
            KeyBytes const key = decoder.feed(static_cast<unsigned char>(got));
            take_key(key.bytes, key.count);
        }
    }
}
