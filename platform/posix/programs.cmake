# POSIX: ordinary executables that link at run time against libc alone.
set(FLANK_NAME flank)
set(PICKONE_NAME pickone)

# Debian's hardening, for every object of the programs: checked string and
# memory calls where optimised, and stack guards. A packager's own
# _FORTIFY_SOURCE, such as Debian's level 3, wins. The fuzz build has its
# sanitizers instead.
if(NOT FUZZING)
    target_compile_options(program_options INTERFACE -fstack-protector-strong)
    string(CONCAT given_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE} "
        "${CMAKE_CXX_FLAGS_RELWITHDEBINFO} ${CMAKE_CXX_FLAGS_MINSIZEREL}")
    if(NOT given_flags MATCHES "_FORTIFY_SOURCE")
        target_compile_options(program_options INTERFACE
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
endif()

include(platform/hosted/hosted.cmake)
add_library(posix_console OBJECT platform/posix/output.cpp platform/posix/text.cpp platform/posix/errors.cpp)
# Character widths of our own, from one Unicode version, for every build.
add_library(posix_widths OBJECT platform/posix/widths.cpp)
add_library(posix_keyboard OBJECT platform/posix/keyboard.cpp platform/posix/job_control.cpp
    platform/posix/signals.cpp platform/posix/terminal.cpp)
# Finds and reads the terminal's terminfo entry.
add_library(posix_terminfo OBJECT platform/posix/terminfo.cpp)
foreach(part posix_console posix_widths posix_keyboard posix_terminfo)
    target_link_libraries(${part} PRIVATE program_options console_text keys)
endforeach()

# add_console_program(TARGET NAME file PROGRAM library [KEYBOARD]): the
# program's own library with this home's start-up and console; KEYBOARD for
# one that reads keys.
function(add_console_program target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "KEYBOARD" "NAME;PROGRAM" "")
    add_executable(${target} platform/posix/start.cpp)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_NAME})
    target_link_libraries(${target} PRIVATE program_options ${ARG_PROGRAM} posix_console posix_widths console_text
        code_page_437)
    if(ARG_KEYBOARD)
        target_link_libraries(${target} PRIVATE posix_keyboard posix_terminfo keys)
    endif()
    # Nothing of libstdc++ or libm is used: drop them from the run-time needs.
    target_link_options(${target} PRIVATE -Wl,--as-needed -Wl,-O1)
    # A relocation table made read-only before main.
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
endfunction()
