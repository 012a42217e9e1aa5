# Linux anywhere: both programs linked statically against musl (musl-tools),
# compiled by this machine's g++ with musl's headers in place of glibc's and
# linked with libc and libgcc alone, so no C++ runtime comes along.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_HOST_SYSTEM_PROCESSOR})
set(CMAKE_CXX_COMPILER g++)
set(MUSL_STATIC ON CACHE BOOL "Static against musl: packaged as a tarball, not a .deb" FORCE)

# musl-gcc, musl's wrapper of gcc, knows musl's headers, start files and
# libraries: it links, and the header folder is read off its search list.
find_program(MUSL_GCC musl-gcc REQUIRED)

# The folders a compiler searches for #include <...>, in order.
function(include_search_list compiler language result)
    execute_process(COMMAND ${compiler} -x${language} -E -v /dev/null -o /dev/null
        ERROR_VARIABLE search_list COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "search starts here:\n(.*)End of search list" search_list "${search_list}")
    string(REGEX MATCHALL "[^ \n]+" folders "${CMAKE_MATCH_1}")
    set(${result} ${folders} PARENT_SCOPE)
endfunction()

include_search_list(${MUSL_GCC} c musl_folders)
list(FILTER musl_folders INCLUDE REGEX "musl")
list(GET musl_folders 0 musl_include)

# -nostdinc keeps glibc's headers out, and libstdc++'s with them: its
# folders, where the <c...> wrappers are, come first again in g++'s order
# (their #include_next must reach musl's), then musl's, then g++'s own.
include_search_list(${CMAKE_CXX_COMPILER} c++ cxx_includes)
list(FILTER cxx_includes INCLUDE REGEX "/c\\+\\+/")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
    OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(include_options -nostdinc)
foreach(folder IN LISTS cxx_includes musl_include compiler_include)
    string(APPEND include_options " -isystem ${folder}")
endforeach()

# libstdc++'s headers were configured for glibc and test its version, a
# macro musl does not have.
# No exception ever passes through the programs: unwind tables would be a
# twentieth of each file for nothing.
set(CMAKE_CXX_FLAGS_INIT
    "${include_options} '-D__GLIBC_PREREQ(major,minor)=0' -fno-asynchronous-unwind-tables -fno-unwind-tables")
# -O2, not -O3: the loops -O3 unrolls run a few times each at start, and
# would take the static PICKONE past 64 KB for no faster start.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -nodefaultlibs -s")
set(CMAKE_CXX_LINK_EXECUTABLE
    "${MUSL_GCC} <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-Wl,--start-group -lc -lgcc -Wl,--end-group")
