# SCREEN name: writes the text page at B800h:0000 (80 by 25 characters, each
# with its attribute byte) to the file name, so a test can read the screen.
    .code16
    .text
    .globl _start
_start:
    movw $0x81, %si
    call take_word
    movb $0x3c, %ah
    xorw %cx, %cx
    int $0x21
    jc failed
    movw %ax, %bx
    movw $0xb800, %ax
    movw %ax, %ds
    xorw %dx, %dx
    movw $80 * 25 * 2, %cx
    movb $0x40, %ah
    int $0x21
    jc failed
    movb $0x3e, %ah
    int $0x21
    movw $0x4c00, %ax
    int $0x21
failed:
    movw $0x4c01, %ax
    int $0x21

#include "parse.inc"
