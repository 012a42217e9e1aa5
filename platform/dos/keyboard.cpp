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

Read read_console()
{
    unsigned short ax = 0x0800;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    return Read::byte(static_cast<unsigned char>(ax));
}

Read read_redirected()
{
    unsigned char byte;
    unsigned short ax = 0x3f00;
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"(standard_input), "c"(1), "d"(&byte)
                 : "memory");
    return failed || ax != 1 ? Read::input_ended() : Read::byte(byte);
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
