// Keys under DOS. At the console, INT 21h function 08h reads without echo,
// keeps type-ahead, gives extended keys as 0 and the scan code, and leaves
// Ctrl-C to DOS. Redirected input is read with function 3Fh instead, which
// reports the end of a file, where function 08h would wait for ever. NUL
// has no end to report (some DOSes read zeros from it for ever), so it is
// taken as empty.

#include "platform/console.h"
#include "platform/dos/device.h"

namespace {

constexpr unsigned short standard_input = 0;

// The function numbers and the constant registers are loaded in the asm as
// 16 bits: the compiler would load them as 32, a prefix and more bytes each.
Read read_console()
{
    unsigned char byte;
    asm volatile("movb $0x08, %%ah\n\t"
                 "int $0x21"
                 : "=a"(byte)
                 :
                 : "cc");
    return Read::byte(byte);
}

Read read_redirected()
{
    unsigned char byte;
    unsigned short read;
    bool failed;
    asm volatile("movb $0x3f, %%ah\n\t"
                 "movw %[handle], %%bx\n\t"
                 "movw $1, %%cx\n\t"
                 "int $0x21"
                 : "=a"(read), "=@ccc"(failed)
                 : [handle] "i"(standard_input), "d"(&byte)
                 : "bx", "cx", "memory");
    return failed || read != 1 ? Read::input_ended() : Read::byte(byte);
}

} // namespace

Read console_read_key()
{
    unsigned short const information = device_information(standard_input);
    if (is_device(information, console_input_bit))
        return read_console();
    if (is_device(information, null_device_bit))
        return Read::input_ended();
    return read_redirected();
}
