// Standard output on POSIX: the line end is already LF, so bytes go out as
// given, gathered so that a line goes out in one write.

#include "platform/console.h"
#include "platform/posix/output.h"

#include <cerrno>
#include <unistd.h>

namespace {

constexpr std::size_t buffer_size = 4096;

char buffer[buffer_size];
std::size_t buffered = 0;

void write_all(const char* bytes, std::size_t count)
{
    while (count > 0) {
        ssize_t const written = write(STDOUT_FILENO, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

} // namespace

void flush_output()
{
    write_all(buffer, buffered);
    buffered = 0;
}

void console_write(const char* bytes, std::size_t count)
{
    if (buffered + count > buffer_size)
        flush_output();
    if (count > buffer_size) {
        write_all(bytes, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        buffer[buffered++] = bytes[i];
}
