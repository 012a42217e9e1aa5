// Start-up of a .COM program. DOS enters at 100h with CS = DS = ES = SS, the
// stack near the top of the segment and only the low halves of the registers
// set; the compiled code addresses memory through 32-bit registers, so their
// upper halves must be clear first.

#include "platform/command_tail.h"
#include "platform/console.h"

#include <cstddef>

extern "C" {
extern const unsigned char psp_tail_length;
extern const char psp_tail[];
int dos_start();
void* memcpy(void* to, const void* from, std::size_t count);
void* memmove(void* to, const void* from, std::size_t count);
void* memset(void* to, int byte, std::size_t count);
}

asm(R"(
    .section .text.start, "ax", @progbits
    .globl _start
_start:
    cld
    movzwl %sp, %esp
    xorl %ebp, %ebp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    calll dos_start
    movb $0x4c, %ah
    int $0x21
    .text
)");

namespace {

// The tail holds at most 127 bytes: 80h has the length, FFh ends the segment's prefix.
constexpr std::size_t longest_tail = 127;
constexpr char tail_end = '\r';

char argument_bytes[2 * longest_tail + 1];
// The program name, the arguments and the closing null.
char* argument_vector[1 + longest_tail / 2 + 1 + 1];
char no_program_name[] = "";

} // namespace

int dos_start()
{
    std::size_t length = psp_tail_length;
    if (length > longest_tail)
        length = longest_tail;
    for (std::size_t i = 0; i < length; ++i) {
        if (psp_tail[i] == tail_end) {
            length = i;
            break;
        }
    }
    argument_vector[0] = no_program_name;
    ArgumentStorage const storage{argument_bytes, sizeof argument_bytes, argument_vector + 1,
                                  sizeof argument_vector / sizeof argument_vector[0] - 1};
    std::size_t const count = split_command_tail(psp_tail, length, storage);
    return program_main(static_cast<int>(count) + 1, argument_vector);
}

// The compiler may call these for copies and fills of its own.
void* memcpy(void* to, const void* from, std::size_t count)
{
    void* const result = to;
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return result;
}

void* memmove(void* to, const void* from, std::size_t count)
{
    if (to <= from)
        return memcpy(to, from, count);
    void* const result = to;
    to = static_cast<char*>(to) + count - 1;
    from = static_cast<const char*>(from) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return result;
}

void* memset(void* to, int byte, std::size_t count)
{
    void* const result = to;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(byte) : "memory");
    return result;
}
