// Standard output under DOS: INT 21h function 40h on handle 1, so that
// redirection works, with each newline turned into CR LF on the way. DOS
// reports a failed write with the carry flag, and a full disk by writing
// fewer bytes than asked.

#include "platform/console.h"
#include "platform/dos/device.h"
#include "platform/line_ends.h"

namespace {

constexpr unsigned short standard_output = 1;
// A full row and its CR LF: FLANK's line goes out in one write, and a .COM
// program's memory holds no more than it needs.
constexpr std::size_t buffer_size = dos_console_columns + 2;

bool lost = false;

// Out of line: called for a full buffer and for the flush, and inlined
// twice it would cost each .COM file some 30 bytes.
[[gnu::noinline]] void write_handle(const char* bytes, std::size_t count)
{
    auto const asked = static_cast<unsigned short>(count);
    unsigned short written;
    bool failed;
    asm volatile("movb $0x40, %%ah\n\t"
                 "movw %[handle], %%bx\n\t"
                 "int $0x21"
                 : "=a"(written), "=@ccc"(failed)
                 : [handle] "i"(standard_output), "c"(asked), "d"(bytes)
                 : "bx", "memory");
    if (failed || written != asked)
        lost = true;
}

CrLfOutput<buffer_size, write_handle> output;

} // namespace

void console_write(const char* bytes, std::size_t count)
{
    output.write(bytes, count);
}

bool console_flush()
{
    output.flush();
    return !lost;
}

// Only the console moves to the next row by itself after the last column: a
// file, the printer or NUL needs the line end.
void console_end_full_row()
{
    if (!is_device(device_information(standard_output), console_output_bit))
        console_write("\n");
}
