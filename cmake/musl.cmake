# Linux anywhere: both programs linked statically against musl (musl-tools),
# compiled by this machine's g++ with musl's headers in place of glibc's and
# linked with libc and libgcc alone, so no C++ runtime comes along.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_HOST_SYSTEM_PROCESSOR})
set(CMAKE_CXX_COMPILER g++)
set(MUSL_STATIC ON CACHE BOOL "Static against musl: packaged as a tarball, not a .deb" FORCE)

# The GCC driver file of musl-gcc names musl's headers, start files and libraries.
find_file(MUSL_GCC_DRIVER_FILE musl-gcc.specs REQUIRED NO_DEFAULT_PATH
    PATHS /usr/lib/${CMAKE_SYSTEM_PROCESSOR}-linux-musl /usr/lib/musl/lib /usr/local/musl/lib)
file(STRINGS ${MUSL_GCC_DRIVER_FILE} musl_options REGEX "-isystem ")
string(REGEX MATCH "-isystem ([^ ]+)" musl_options "${musl_options}")
set(musl_include ${CMAKE_MATCH_1})

# -nostdinc keeps glibc's headers out, and libstdc++'s with them: its
# folders, where the <c...> wrappers are, come first again in g++'s order
# (their #include_next must reach musl's), then musl's, then g++'s own.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null -o /dev/null
    ERROR_VARIABLE search_list COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "search starts here:\n(.*)End of search list" search_list "${search_list}")
string(REGEX MATCHALL "[^ \n]+/c\\+\\+/[^ \n]+" cxx_includes "${CMAKE_MATCH_1}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
    OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(include_options -nostdinc)
foreach(folder IN LISTS cxx_includes musl_include compiler_include)
    string(APPEND include_options " -isystem ${folder}")
endforeach()

# libstdc++'s headers were configured for glibc and test its version, a
# macro musl does not have.
set(CMAKE_CXX_FLAGS_INIT "${include_options} '-D__GLIBC_PREREQ(major,minor)=0'")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-specs=${MUSL_GCC_DRIVER_FILE} -static -nodefaultlibs -s")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-Wl,--start-group -lc -lgcc -Wl,--end-group")
