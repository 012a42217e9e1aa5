// Standard output under DOS: INT 21h function 40h on handle 1, so that
// redirection works, with each newline turned into CR LF on the way.

#include "platform/console.h"

namespace {

constexpr unsigned short standard_output = 1;
constexpr std::size_t buffer_size = 256;

char buffer[buffer_size];

void write_handle(const char* bytes, std::size_t count)
{
    unsigned short ax = 0x4000;
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "b"(standard_output), "c"(static_cast<unsigned short>(count)), "d"(bytes)
                 : "memory", "cc");
}

} // namespace

void console_write(const char* bytes, std::size_t count)
{
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Room for a CR LF pair.
        if (used + 2 > buffer_size) {
            write_handle(buffer, used);
            used = 0;
        }
        if (bytes[i] == '\n')
            buffer[used++] = '\r';
        buffer[used++] = bytes[i];
    }
    if (used > 0)
        write_handle(buffer, used);
}
