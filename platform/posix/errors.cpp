#include "platform/posix/errors.h"

#include "platform/console.h"

#include <cstddef>
#include <cstring>
#include <unistd.h>

namespace {

void append(char* message, std::size_t& length, std::size_t capacity, const char* text)
{
    for (; *text != '\0' && length < capacity; ++text)
        message[length++] = *text;
}

} // namespace

void report_error(const char* what, int error)
{
    char message[256];
    std::size_t length = 0;
    std::size_t const room = sizeof message - 1;
    append(message, length, room, program_name);
    append(message, length, room, ": ");
    append(message, length, room, what);
    append(message, length, room, ": ");
    append(message, length, room, std::strerror(error));
    message[length++] = '\n';
    ssize_t const written = write(STDERR_FILENO, message, length);
    static_cast<void>(written);  // nowhere left to report that
}
