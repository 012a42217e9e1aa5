// What DOS says of a handle: INT 21h function 4400h, the device information.
#pragma once

constexpr unsigned short device_bit = 0x80;
constexpr unsigned short console_input_bit = 0x01;
constexpr unsigned short console_output_bit = 0x02;
constexpr unsigned short null_device_bit = 0x04;

// When the call fails, DX is undefined: the handle is then taken as a file.
// The function number goes into AX as 16 bits, which the compiler would load
// as 32, a prefix and two bytes more.
inline unsigned short device_information(unsigned short handle)
{
    unsigned short dx;
    bool failed;
    asm volatile("movw $0x4400, %%ax\n\t"
                 "int $0x21"
                 : "=d"(dx), "=@ccc"(failed)
                 : "b"(handle)
                 : "ax");
    return failed ? 0 : dx;
}

// Whether the handle is a device of that kind (console input, say).
inline bool is_device(unsigned short information, unsigned short kind)
{
    return (information & (device_bit | kind)) == (device_bit | kind);
}
