// Keys on POSIX. At a terminal: escape sequences decoded to DOS key bytes,
// the signals that come between keys acted on in the wait for the next, and
// the terminal put back as found on every way out. Anything else is read
// byte by byte, unchanged.

#include "keys/key_reader.h"
#include "platform/console.h"
#include "platform/posix/errors.h"
#include "platform/posix/job_control.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminfo.h"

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
// Its character set is the console's, learned at start.
constinit KeyReader reader(key_table, CharacterKeys());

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

Read read_failed(int error)
{
    report_error("cannot read the keys", error);
    return Read::input_ended();
}

void start()
{
    reader.set_characters(console_character_keys());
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

// A byte, the wait running out, or the end. Blocks in the kernel until then.
Read wait_for_byte(Wait wait)
{
    for (;;) {
        if (act_on_signals())
            use_terminal_erase();
        if (terminal_lost())
            return Read::input_ended();
        // pselect, not ppoll: glibc's fortified ppoll drops a 64-bit time_t
        // on 32-bit builds and never waits.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(input, &readable);
        timespec const timeout = wait_time(wait.is_for_ever() ? 0 : wait.ms());
        int const ready = pselect(input + 1, &readable, nullptr, nullptr, wait.is_for_ever() ? nullptr : &timeout,
                                  &signal_wait_mask());
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return read_failed(errno);
        }
        if (ready == 0)
            return Read::wait_ran_out();
        unsigned char byte;
        ssize_t const got = read(input, &byte, 1);
        if (got == 1)
            return Read::byte(byte);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0 && errno == EIO && !in_foreground()) {
            // Read from behind, with SIGTTIN held: wait to be brought back,
            // as the stop that SIGTTIN gives would.
            take_terminal_in_front();
            use_terminal_erase();
            continue;
        }
        // In front, EIO is a terminal whose other end has closed, read
        // before the system has hung it up (which then reads as the end).
        if (got == 0 || errno == EIO) {
            act_on_terminal_end();
            return Read::input_ended();
        }
        return read_failed(errno);
    }
}

Read read_stream_byte()
{
    for (;;) {
        unsigned char byte;
        // One byte at a time: what we do not take stays for the next reader.
        ssize_t const got = read(input, &byte, 1);
        if (got == 1)
            return Read::byte(byte);
        if (got == 0)
            return Read::input_ended();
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

Read console_read_key()
{
    if (input_kind == Input::unknown)
        start();
    if (input_kind == Input::stream)
        return reader.next_key([](Wait) { return read_stream_byte(); });
    return reader.next_key(wait_for_byte);
}
