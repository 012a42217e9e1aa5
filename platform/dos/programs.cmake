# DOS: .COM programs from our own start-up code and linker script.
set(FLANK_NAME FLANK)
set(PICKONE_NAME PICKONE)

function(add_console_program target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "KEYBOARD" "NAME" "SOURCES")
    set(sources ${ARG_SOURCES} platform/dos/start.cpp platform/dos/output.cpp platform/command_tail.cpp)
    if(ARG_KEYBOARD)
        list(APPEND sources platform/dos/keyboard.cpp)
    endif()
    add_executable(${target} ${sources})
    # Linked as ELF, where unused sections can be dropped, then stripped to
    # the bare image.
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_NAME} SUFFIX ".elf"
        LINK_DEPENDS ${PROJECT_SOURCE_DIR}/platform/dos/com.ld)
    target_link_libraries(${target} PRIVATE program_options)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/dos)
    target_link_options(${target} PRIVATE -T ${PROJECT_SOURCE_DIR}/platform/dos/com.ld
        -Wl,--oformat=elf32-i386 -Wl,-Map=${ARG_NAME}.map -Wl,--no-warn-rwx-segments)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${ARG_NAME}.COM
        BYPRODUCTS ${ARG_NAME}.COM
        COMMENT "Writing ${ARG_NAME}.COM")
endfunction()
