# FEED file program [arguments]: runs the program (named in full, as
# PICKONE.COM) while the keys in file are typed over time: at each timer
# tick (INT 1Ch) as many of them go into the BIOS keyboard buffer as it has
# room for, where the keyboard handler would put them, until all are in. The
# buffer holds 15 keys, so a program that reads more must read on while
# more come. The file holds each key as the buffer does, a word: the
# character code, then the scan code. Ends with the program's status, or 7Fh
# when it cannot start; keys the program left are taken out, so that none
# reaches what runs next.
    .code16
    .text
    .globl _start

    .equ own_paragraphs, 0x400     # image, keys and stack in the first 16 KB
    .equ stack_top, own_paragraphs * 16
    .equ stack_room, 0x200
    .equ cannot_start, 0x7f
    # The BIOS data area at 40h:0: the buffer's head and tail, where the
    # next key is read and written, and the bounds it wraps within.
    .equ bios_data, 0x40
    .equ buffer_head, 0x1a
    .equ buffer_tail, 0x1c
    .equ buffer_start, 0x80
    .equ buffer_end, 0x82

_start:
    movw $stack_top, %sp
    movb $0x4a, %ah                # give the rest back for the program
    movw $own_paragraphs, %bx
    int $0x21

    movw $0x81, %si
    call take_word
    cmpb $'\r', %al
    je failed                      # no program
    movw $0x3d00, %ax
    int $0x21
    jc failed
    movw %ax, %bx
    movb $0x3f, %ah
    movw $stack_top - stack_room, %cx
    subw $keys, %cx
    movw $keys, %dx
    int $0x21
    jc failed
    andw $0xfffe, %ax
    addw $keys, %ax
    movw %ax, keys_end
    movb $0x3e, %ah
    int $0x21

    call take_program
    movw $0x351c, %ax
    int $0x21
    movw %bx, old_tick
    movw %es, old_tick + 2
    pushw %cs
    popw %es
    movw $0x251c, %ax
    movw $tick, %dx
    int $0x21

    movw %sp, own_sp
    movw $0x4b00, %ax
    movw $name, %dx
    movw $exec_block, %bx
    int $0x21
    # Older DOSes keep no register but CS and IP over EXEC.
    movw %cs, %bx
    cli
    movw %bx, %ss
    movw %cs:own_sp, %sp
    sti
    movw %bx, %ds
    movw %bx, %es
    movb $cannot_start, %bl
    jc 1f
    movb $0x4d, %ah
    int $0x21
    movb %al, %bl
1:  pushw %ds
    movw $0x251c, %ax
    ldsw old_tick, %dx
    int $0x21
    movw $bios_data, %ax
    movw %ax, %ds
    cli
    movw buffer_head, %ax
    movw %ax, buffer_tail
    sti
    popw %ds
    movb %bl, %al
    movb $0x4c, %ah
    int $0x21

failed:
    movw $0x4c00 + cannot_start, %ax
    int $0x21

# INT 1Ch: the buffer is topped up from the keys left. Only 16-bit registers,
# kept: a program may keep its values in the upper halves.
tick:
    pushw %ax
    pushw %bx
    pushw %si
    pushw %ds
    movw $bios_data, %ax
    movw %ax, %ds
    movw %cs:next_key, %si
1:  cmpw %cs:keys_end, %si
    jae 3f
    movw buffer_tail, %bx
    movw %bx, %ax
    addw $2, %ax
    cmpw buffer_end, %ax
    jb 2f
    movw buffer_start, %ax
2:  cmpw buffer_head, %ax          # full: one place is always left free
    je 3f
    pushw %ax
    movw %cs:(%si), %ax
    movw %ax, (%bx)
    popw %ax
    movw %ax, buffer_tail
    addw $2, %si
    jmp 1b
3:  movw %si, %cs:next_key
    popw %ds
    popw %si
    popw %bx
    popw %ax
    ljmp *%cs:old_tick

#include "parse.inc"
#include "program.inc"

    .data
own_sp: .word 0
old_tick: .long 0
next_key: .word keys
keys_end: .word keys
# The keys, read from the file: the rest of our block, below the stack.
keys:
