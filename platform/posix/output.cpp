// Standard output on POSIX: the line end is already LF, so bytes go out as given.

#include "platform/console.h"

#include <cerrno>
#include <unistd.h>

void console_write(const char* bytes, std::size_t count)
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
