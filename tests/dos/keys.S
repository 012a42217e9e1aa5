# KEYS hhhh ...: puts keys in the BIOS keyboard buffer (INT 16h function 05h)
# as if typed, each as four hex digits: the scan code, then the character
# code (4800 is Up, 314E is N). Ends with status 1 when the buffer is full.
    .code16
    .text
    .globl _start
_start:
    movw $0x81, %si
    xorb %bl, %bl
next:
    call skip_blanks
    cmpb $'\r', %al
    je done
    call read_hex
    movb $0x05, %ah
    int $0x16
    orb %al, %bl
    jmp next
done:
    movb %bl, %al
    movb $0x4c, %ah
    int $0x21

#include "parse.inc"
