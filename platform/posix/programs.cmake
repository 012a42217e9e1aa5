# POSIX: ordinary executables that link at run time against libc alone.
set(FLANK_NAME flank)
set(PICKONE_NAME pickone)

function(add_console_program target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "KEYBOARD" "NAME" "SOURCES")
    set(sources ${ARG_SOURCES} platform/posix/start.cpp platform/posix/output.cpp
        platform/posix/text.cpp platform/posix/widths.cpp platform/posix/errors.cpp
        platform/hosted/console_text.cpp platform/code_page_437.cpp)
    if(ARG_KEYBOARD)
        list(APPEND sources platform/posix/keyboard.cpp platform/posix/job_control.cpp
            platform/posix/signals.cpp platform/posix/terminal.cpp
            platform/posix/keys/key_reader.cpp platform/posix/keys/key_decoder.cpp
            platform/posix/keys/key_table.cpp platform/posix/keys/terminfo.cpp platform/hosted/utf8_keys.cpp)
    endif()
    add_executable(${target} ${sources})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_NAME})
    target_link_libraries(${target} PRIVATE program_options)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/hosted)
    # Nothing of libstdc++ or libm is used: drop them from the run-time needs.
    target_link_options(${target} PRIVATE -Wl,--as-needed -Wl,-O1)
    # Debian's hardening: checked string and memory calls where optimised,
    # stack guards, and a relocation table made read-only before main.
    # A packager's own _FORTIFY_SOURCE, such as Debian's level 3, wins.
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
    string(CONCAT given_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE} "
        "${CMAKE_CXX_FLAGS_RELWITHDEBINFO} ${CMAKE_CXX_FLAGS_MINSIZEREL}")
    if(NOT given_flags MATCHES "_FORTIFY_SOURCE")
        target_compile_options(${target} PRIVATE
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
endfunction()
