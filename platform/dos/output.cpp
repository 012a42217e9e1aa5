// Standard output under DOS: INT 21h function 40h on handle 1, so that
// redirection works, with each newline turned into CR LF on the way.

#include "platform/console.h"
#include "platform/line_ends.h"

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
    write_with_crlf(bytes, count, buffer, write_handle);
}
