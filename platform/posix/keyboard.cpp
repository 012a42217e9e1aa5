// Keys on POSIX. At a terminal: escape sequences decoded to DOS key bytes,
// the signals that come between keys acted on in the wait for the next, and
// the terminal put back as found on every way out. Anything else is read
// byte by byte, unchanged.

#include "platform/console.h"
#include "platform/posix/errors.h"
#include "platform/posix/job_control.h"
#include "platform/posix/keys/key_reader.h"
#include "platform/posix/keys/terminfo.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

namespace {

constexpr int input = STDIN_FILENO;

enum class Input { unknown, terminal, stream };
Input input_kind = Input::unknown;

constinit KeyTable key_table;
constinit KeyReader reader(key_table);

// The terminal's erase character may change while we are stopped.
void use_terminal_erase()
{
    reader.set_erase(terminal_erase());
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
    take_terminal_for_keys();
    use_terminal_erase();
}

// A byte, timed_out, or end_of_input. Blocks in the kernel until then.
int wait_for_byte(int timeout_ms)
{
    for (;;) {
        if (act_on_signals())
            use_terminal_erase();
        if (terminal_lost())
            return end_of_input;
        // pselect, not ppoll: glibc's fortified ppoll drops a 64-bit time_t
        // on 32-bit builds and never waits.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(input, &readable);
        timespec const wait = wait_time(timeout_ms < 0 ? 0 : timeout_ms);
        int const ready = pselect(input + 1, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &wait,
                                  &signal_wait_mask());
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
            take_terminal_in_front();
            use_terminal_erase();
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
