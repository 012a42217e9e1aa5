// Keys under DOS. At the console, INT 21h function 08h reads without echo,
// keeps type-ahead, gives extended keys as 0 and the scan code, and leaves
// Ctrl-C to DOS. Redirected input is read with function 3Fh instead, which
// reports the end of a file, where function 08h would wait for ever. NUL
// has no end to report (some DOSes read zeros from it for ever), so it is
// taken as empty.

#include "platform/console.h"

namespace {

constexpr unsigned short standard_input = 0;
constexpr unsigned short device_bit = 0x80;
constexpr unsigned short console_input_bit = 0x01;
constexpr unsigned short null_device_bit = 0x04;

// When the call fails, DX is undefined: the input is then read as a file.
unsigned short input_information()
{
    unsigned short ax = 0x4400;
    unsigned short dx;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=d"(dx), "=@ccc"(failed) : "b"(standard_input));
    return failed ? 0 : dx;
}

bool is_device(unsigned short information, unsigned short kind)
{
    return (information & (device_bit | kind)) == (device_bit | kind);
}

int read_console()
{
    unsigned short ax = 0x0800;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    return ax & 0xff;
}

int read_redirected()
{
    unsigned char byte;
    unsigned short ax = 0x3f00;
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"(standard_input), "c"(1), "d"(&byte)
                 : "memory");
    return failed || ax != 1 ? end_of_input : byte;
}

} // namespace

int console_read_key()
{
    unsigned short const information = input_information();
    if (is_device(information, console_input_bit))
        return read_console();
    if (is_device(information, null_device_bit))
        return end_of_input;
    return read_redirected();
}
