// Start-up of a .COM program. DOS enters at 100h with CS = DS = ES = SS and
// the stack at the top of the memory it gave us. Nothing else is certain:
// the processor may be older than a 386, the memory short of 64 KB, the
// direction flag set, and the upper halves of the registers left dirty by a
// loader or resident program; the compiled code addresses memory through
// 32-bit registers, so those must be clear first. On a machine it cannot
// run on, the program ends with its own cannot_run_status.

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
    # 8086 instructions only until the processor is known. Bits 12-15 of
    # FLAGS stay set on an 8086 or 186 and clear on a 286 in real mode; a
    # 386 takes bits 12-14 as written and keeps bit 15 clear.
    pushfw
    pushfw
    popw %ax
    orb $0xf0, %ah
    pushw %ax
    popfw
    pushfw
    popw %ax
    popfw
    movw $old_processor_message, %dx
    andb $0xf0, %ah
    jle unfit                      # AND clears OF: zero, or bit 15 set
    # DOS puts SP at the top of the memory it gave us, below 64 KB if short.
    movw $no_memory_message, %dx
    cmpw $stack_floor, %sp
    jb unfit
    cld
    movzwl %sp, %esp
    xorl %ebp, %ebp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    calll dos_start
exit:
    movb $0x4c, %ah
    int $0x21
unfit:
    movb $0x09, %ah
    int $0x21
    movb cannot_run_status, %al
    jmp exit
old_processor_message:
    .ascii "This program needs a 386 or later.\r\n$"
no_memory_message:
    .ascii "Not enough memory.\r\n$"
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
// Known when the program is linked, so that the splitter's limits are
// constants, not a copy on the stack.
constexpr ArgumentStorage storage{argument_bytes, sizeof argument_bytes, argument_vector + 1,
                                  sizeof argument_vector / sizeof argument_vector[0] - 1};

// The tail's length up to its CR. 16-bit string instructions take a third of
// the bytes of the compiler's 32-bit loop. A count of 0 skips the scan and
// leaves ZF clear (0 is not the longest tail): no CR, as for a full tail.
unsigned short tail_length()
{
    unsigned short length;
    asm("movzbw %[stated], %%cx\n\t"
        "cmpb %[longest], %%cl\n\t"
        "jbe 1f\n\t"
        "movb %[longest], %%cl\n"
        "1:\n\t"
        "movw %%cx, %[length]\n\t"
        "movw %[tail], %%di\n\t"
        "movb %[end], %%al\n\t"
        "repne scasb\n\t"
        "jne 2f\n\t"
        "subw %%cx, %[length]\n\t" // CX counts what is left after the CR
        "decw %[length]\n"
        "2:"
        : [length] "=&d"(length)
        : [stated] "m"(psp_tail_length), [longest] "i"(longest_tail), [tail] "i"(psp_tail),
          [end] "i"(tail_end), "m"(*psp_tail)
        : "ax", "cx", "di", "cc");
    return length;
}

} // namespace

int dos_start()
{
    std::size_t const length = tail_length();
    argument_vector[0] = no_program_name;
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
