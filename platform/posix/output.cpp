// Standard output on POSIX: the line end is already LF, so bytes go out as
// given, gathered so that a line goes out in one write.

#include "platform/console.h"
#include "platform/posix/errors.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <unistd.h>

namespace {

constexpr std::size_t buffer_size = 4096;

char buffer[buffer_size];
std::size_t buffered = 0;
bool lost = false;

// Says once why output was lost. A reader that went away needs no word.
void lose_output(int error)
{
    lost = true;
    if (error == EPIPE)
        return;
    report_error("write error", error);
}

void write_all(const char* bytes, std::size_t count)
{
    // A reader that went away, or a file at its size limit, must show in
    // the status as a write error, not kill us first. Only once there is
    // output: PICKONE, waiting for keys, ends by either like any signal.
    static bool write_signals_ignored = false;
    if (count > 0 && !write_signals_ignored) {
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
        write_signals_ignored = true;
    }
    while (count > 0 && !lost) {
        ssize_t const written = write(STDOUT_FILENO, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            lose_output(written < 0 ? errno : EIO);
            return;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

} // namespace

bool console_flush()
{
    write_all(buffer, buffered);
    buffered = 0;
    return !lost;
}

void console_write(const char* bytes, std::size_t count)
{
    if (buffered + count > buffer_size)
        console_flush();
    if (count > buffer_size) {
        write_all(bytes, count);
        return;
    }
    char* out = buffer + buffered;
    buffered += count;
    // A word at a time while it lasts: no call to memcpy, whose symbol
    // lookup at start would cost more than it saves.
    constexpr std::size_t word = sizeof(unsigned long);
    for (; count >= word; count -= word, out += word, bytes += word)
        std::memcpy(out, bytes, word);
    for (; count > 0; --count)
        *out++ = *bytes++;
}
