# Windows: console executables that split their own command line.
set(FLANK_NAME flank)
set(PICKONE_NAME pickone)

function(add_console_program target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "KEYBOARD" "NAME" "SOURCES")
    set(sources ${ARG_SOURCES} platform/windows/start.cpp platform/windows/output.cpp
        platform/windows/errors.cpp platform/windows/text.cpp platform/command_tail.cpp
        platform/hosted/console_text.cpp platform/code_page_437.cpp)
    if(ARG_KEYBOARD)
        list(APPEND sources platform/windows/keyboard.cpp platform/windows/console_break.cpp
            platform/hosted/utf8_keys.cpp)
    endif()
    add_executable(${target} ${sources})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_NAME})
    target_link_libraries(${target} PRIVATE program_options)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/hosted)
    target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
endfunction()
