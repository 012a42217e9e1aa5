# Windows: console executables that split their own command line.
set(FLANK_NAME flank)
set(PICKONE_NAME pickone)

target_compile_definitions(program_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX)

include(platform/hosted/hosted.cmake)
add_library(windows_console OBJECT platform/windows/output.cpp platform/windows/errors.cpp platform/windows/text.cpp)
add_library(windows_keyboard OBJECT platform/windows/keyboard.cpp platform/windows/console_break.cpp)
foreach(part windows_console windows_keyboard)
    target_link_libraries(${part} PRIVATE program_options console_text keys)
endforeach()
# keys/ as an archive, from which the link takes only what a console needs:
# its keys come whole, with no terminal's sequences to decode.
add_library(console_keys STATIC)
target_link_libraries(console_keys PUBLIC keys)

# add_console_program(TARGET NAME file PROGRAM library [KEYBOARD]): the
# program's own library with this home's start-up and console; KEYBOARD for
# one that reads keys.
function(add_console_program target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "KEYBOARD" "NAME;PROGRAM" "")
    add_executable(${target} platform/windows/start.cpp)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_NAME})
    target_link_libraries(${target} PRIVATE program_options ${ARG_PROGRAM} windows_console command_tail console_text
        code_page_437)
    if(ARG_KEYBOARD)
        target_link_libraries(${target} PRIVATE windows_keyboard console_keys)
    endif()
endfunction()
