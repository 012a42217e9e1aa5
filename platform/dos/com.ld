/* A .COM image: DOS loads the file as it stands at offset 100h of one
   segment, after the program segment prefix. Linked as ELF, then copied
   out as a flat binary. */
ENTRY(_start)
/* Named only in the start-up code's assembly, which LTO does not read:
   without these it would drop them. */
EXTERN(dos_start cannot_run_status)

/* The command tail in the program segment prefix. */
psp_tail_length = 0x80;
psp_tail = 0x81;

/* The stack the start-up code asks for above the data: the deepest calls
   take about 200 bytes (FLANK's, by g++ -fstack-usage), and interrupt
   handlers run on the program's stack too. */
stack_needed = 512;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(SORT_BY_ALIGNMENT(.rodata) SORT_BY_ALIGNMENT(.rodata.*)) }
    .data : { *(SORT_BY_ALIGNMENT(.data) SORT_BY_ALIGNMENT(.data.*)) }
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    /* Not in the file: the start-up code clears it. */
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    stack_floor = __bss_end + stack_needed;
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.*) }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors would never run")
ASSERT(stack_floor <= 0xFFFE, "image and data leave too little stack")
