# LAUNCH options program [arguments]: starts a .COM program the way a harsher
# DOS or an older machine might, and ends with the program's status. Options,
# one word of letters ("-" for none):
#   D      the direction flag set and the upper halves of EAX to EDI, EBP and
#          ESP set to DEADh, as other loaders and resident programs may leave them
#   F      IOCTL 4400h fails: carry set, and DX as for NUL, as an undefined DX
#          may well be
#   W      writes to handle 1 fail: carry set, error 5 (access denied)
#   S      writes to handle 1 write nothing, as on a full disk
#   8      each PUSHF gives bits 12-15 set, as on an 8086 or 186
#   2      each PUSHF gives bits 12-15 clear, as on a 286 in real mode
#          (both by single-stepping the program with the trap flag)
#   R      the tail's count takes in its closing CR, as some parents give it
#   Mhhhh  the program's block cut to hhhh (hex) paragraphs, SP at its top,
#          as DOS starts a .COM program when memory is short (DOSBox's own
#          EXEC leaves SP at FFFEh however small the block)
# The program is loaded with EXEC function 4B01h and entered from here, so
# that its registers and flags are ours to choose.
    .code16
    .text
    .globl _start

    .equ dirty, 1
    .equ failing_ioctl, 2
    .equ old_flags, 4
    .equ small_block, 8
    .equ failing_write, 16
    .equ short_write, 32
    .equ counted_return, 64
    .equ hooked_dos, failing_ioctl | failing_write | short_write
    .equ access_denied, 5
    .equ own_paragraphs, 0x100     # image, buffers and stack in the first 4 KB
    .equ trap_flag, 0x100
    .equ interrupt_flag, 0x200
    .equ direction_flag, 0x400
    .equ null_device_information, 0x84

_start:
    movw $own_paragraphs * 16, %sp
    movb $0x4a, %ah                # give the rest back for the program
    movw $own_paragraphs, %bx
    int $0x21

    movw $0x81, %si
    call skip_blanks
options:
    lodsb
    cmpb $' ', %al
    jbe program_name
    cmpb $'D', %al
    jne 1f
    orb $dirty, options_set
1:  cmpb $'F', %al
    jne 1f
    orb $failing_ioctl, options_set
1:  cmpb $'W', %al
    jne 1f
    orb $failing_write, options_set
1:  cmpb $'S', %al
    jne 1f
    orb $short_write, options_set
1:  cmpb $'8', %al
    jne 1f
    orb $old_flags, options_set
    movw $0xf000, pushed_bits
1:  cmpb $'2', %al
    jne 1f
    orb $old_flags, options_set
1:  cmpb $'R', %al
    jne 1f
    orb $counted_return, options_set
1:  cmpb $'M', %al
    jne options
    orb $small_block, options_set
    call read_hex
    movw %cx, block_paragraphs
    jmp options

program_name:
    decw %si
    call take_program
    testb $counted_return, options_set
    jz 1f
    incb tail
1:

    movw $0x3501, %ax
    int $0x21
    movw %bx, old_step
    movw %es, old_step + 2
    movw $0x3521, %ax
    int $0x21
    movw %bx, old_dos
    movw %es, old_dos + 2
    pushw %cs
    popw %es

    movw $0x4b01, %ax
    movw $name, %dx
    movw $exec_block, %bx
    int $0x21
    jnc loaded
    movw $0x4c7f, %ax
    int $0x21

loaded:
    # A .COM program's PSP is its code segment; it ends back here.
    movw program_cs, %es
    movw $back, %es:0x0a
    movw %cs, %es:0x0c
    movw program_sp, %di
    addw $2, %di                   # the word there is for AX
    testb $small_block, options_set
    jz 1f
    movb $0x4a, %ah
    movw block_paragraphs, %bx
    int $0x21
    movw block_paragraphs, %di
    shlw $4, %di
    subw $2, %di
    movw $0, %es:(%di)             # a RET from the program goes to PSP:0
1:  movw %di, program_sp

    testb $hooked_dos, options_set
    jz 1f
    movw $0x2521, %ax
    movw $failing_dos, %dx
    int $0x21
1:  movw $interrupt_flag, %bx
    testb $old_flags, options_set
    jz 1f
    movw $0x2501, %ax
    movw $step, %dx
    int $0x21
    orw $trap_flag, %bx
1:  testb $dirty, options_set
    jz 1f
    orw $direction_flag, %bx

1:  movw %sp, own_sp
    cli
    movw program_ss, %ss
    movw program_sp, %sp
    sti
    pushw %bx                      # flags
    pushw program_cs
    pushw program_ip
    movw program_cs, %ds
    movw %ds, %ax
    movw %ax, %es
    xorl %eax, %eax
    testb $dirty, %cs:options_set
    jz 1f
    movl $0xdead0000, %eax
    movw %sp, %ax
    movl %eax, %esp
    xorw %ax, %ax
1:  movl %eax, %ebx
    movl %eax, %ecx
    movl %eax, %edx
    movl %eax, %esi
    movl %eax, %edi
    movl %eax, %ebp
    iret

back:
    # Clean again for the shell and the programs after us: the registers
    # keep their upper halves from one program to the next.
    xorl %eax, %eax
    movl %eax, %ebx
    movl %eax, %ecx
    movl %eax, %edx
    movl %eax, %esi
    movl %eax, %edi
    movl %eax, %ebp
    movw %cs, %ax
    cli
    movw %ax, %ss
    movzwl %cs:own_sp, %esp
    sti
    movw %ax, %ds
    movw %ax, %es
    cld
    movb $0x4d, %ah
    int $0x21
    pushw %ax
    movw $0x2501, %ax
    ldsw old_step, %dx
    int $0x21
    pushw %cs
    popw %ds
    movw $0x2521, %ax
    ldsw old_dos, %dx
    int $0x21
    popw %ax
    movb $0x4c, %ah
    int $0x21

# INT 21h while option F, W or S is on.
failing_dos:
    testb $failing_ioctl, %cs:options_set
    jz 1f
    cmpw $0x4400, %ax
    je ioctl_fails
1:  cmpb $0x40, %ah
    jne 2f
    cmpw $1, %bx
    jne 2f
    testb $failing_write, %cs:options_set
    jnz write_fails
    testb $short_write, %cs:options_set
    jnz write_short
2:  ljmp *%cs:old_dos
ioctl_fails:
    movw $1, %ax                   # invalid function
    movw $null_device_information, %dx
    sti
    stc
    lret $2
write_fails:
    movw $access_denied, %ax
    sti
    stc
    lret $2
write_short:
    xorw %ax, %ax
    sti
    clc
    lret $2

# INT 1, the single step, while option 8 or 2 is on: after each PUSHF, the
# pushed word gets bits 12-15 as the older processor would give them.
step:
    pushw %bp
    movw %sp, %bp
    pushw %ds
    pushw %si
    pushw %ax
    testb $1, %cs:after_pushf
    jz 1f
    movw 8(%bp), %ax               # the program's top of stack
    andw $0x0fff, %ax
    orw %cs:pushed_bits, %ax
    movw %ax, 8(%bp)
1:  ldsw 2(%bp), %si               # the next instruction
    cmpb $0x9c, (%si)
    sete %cs:after_pushf
    popw %ax
    popw %si
    popw %ds
    popw %bp
    iret

#include "parse.inc"
#include "program.inc"

    .data
options_set: .byte 0
after_pushf: .byte 0
pushed_bits: .word 0
block_paragraphs: .word 0
own_sp: .word 0
old_step: .long 0
old_dos: .long 0
