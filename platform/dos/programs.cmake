# DOS: .COM programs from our own start-up code and linker script.
set(FLANK_NAME FLANK)
set(PICKONE_NAME PICKONE)

# Size first, whatever the build type: -Oz, the whole program optimized at
# once (LTO), and without the passes that only grow this code; each of the
# -fno- flags takes bytes off both .COM files. LTO compiles at the link, so
# the link gets them too.
set(dos_size_options -Oz -flto -fno-tree-loop-optimize -fno-tree-dominator-opts -fno-tree-ch
    -fno-caller-saves -fno-ipa-sra -fno-tree-tail-merge -fno-move-loop-invariants)
target_compile_options(program_options INTERFACE ${dos_size_options})

# Every byte as it stands: platform/dos/console_text.h.
add_library(console_text INTERFACE)
target_include_directories(console_text INTERFACE ${PROJECT_SOURCE_DIR}/platform/dos)
add_library(dos_console OBJECT platform/dos/output.cpp)
add_library(dos_keyboard OBJECT platform/dos/keyboard.cpp)
foreach(part dos_console dos_keyboard)
    target_link_libraries(${part} PRIVATE program_options console_text)
endforeach()

# add_console_program(TARGET NAME file PROGRAM library [KEYBOARD]): the
# program's own library with this home's start-up and console; KEYBOARD for
# one that reads keys.
function(add_console_program target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "KEYBOARD" "NAME;PROGRAM" "")
    add_executable(${target} platform/dos/start.cpp)
    target_link_libraries(${target} PRIVATE program_options console_text ${ARG_PROGRAM} dos_console command_tail)
    if(ARG_KEYBOARD)
        target_link_libraries(${target} PRIVATE dos_keyboard)
    endif()
    # Linked as ELF, where unused sections can be dropped, then stripped to
    # the bare image.
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_NAME} SUFFIX ".elf"
        LINK_DEPENDS ${PROJECT_SOURCE_DIR}/platform/dos/com.ld)
    target_link_options(${target} PRIVATE ${dos_size_options} -T ${PROJECT_SOURCE_DIR}/platform/dos/com.ld
        -Wl,--oformat=elf32-i386 -Wl,-Map=${ARG_NAME}.map -Wl,--no-warn-rwx-segments)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${ARG_NAME}.COM
        BYPRODUCTS ${ARG_NAME}.COM
        COMMENT "Writing ${ARG_NAME}.COM")
endfunction()
