# What `cmake --install` puts where, and the package CPack makes, per home.
set(CPACK_PACKAGE_NAME flank-pickone)
set(CPACK_PACKAGE_VENDOR "The FLANK and PICKONE authors")
# Packagers set their own, on the command line or, to outlast the --fresh
# configures of the test command, in the environment. The default's domain
# is reserved (RFC 2606) and never delivers.
if(DEFINED ENV{PACKAGE_MAINTAINER})
    set(default_maintainer "$ENV{PACKAGE_MAINTAINER}")
else()
    set(default_maintainer "The FLANK and PICKONE authors <maintainers@flank-pickone.invalid>")
endif()
set(PACKAGE_MAINTAINER "${default_maintainer}" CACHE STRING "Name <address> of whoever maintains the packages")
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Batch-file helpers: a flanked line writer and a key picker")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Directories the install creates get these whatever the packager's umask;
# in the packages, cmake/staged_modes.cmake sees to the ones cpack makes.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/staged_modes.cmake)

# Every date in the packages, so that two builds of one commit are equal:
# SOURCE_DATE_EPOCH if set, else the commit's time.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
else()
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT source_date_epoch)
        # An unpacked source archive keeps its files' times.
        file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt source_date_epoch "%s" UTC)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})
endif()
if(NOT source_date_epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a count of seconds: ${source_date_epoch}")
endif()
# CPack runs later, in its own process: cmake/cpack_options.cmake hands it on.
set(CPACK_SOURCE_DATE_EPOCH ${source_date_epoch})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)

# The DOS and Windows readers get CR LF line ends.
function(write_with_crlf source destination)
    file(READ ${source} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${destination} "${text}")
endfunction()

# Debian's machine-readable copyright file, from the one licence text.
function(write_debian_copyright destination)
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE text)
    if(NOT text MATCHES "^Copyright \\(c\\) ([^\n]+)\n\n(.*)\n$")
        message(FATAL_ERROR "LICENSE does not open with its copyright line")
    endif()
    set(holder "${CMAKE_MATCH_1}")
    set(body "${CMAKE_MATCH_2}")
    # The licence text as a continued field: blank lines become " .".
    string(REPLACE "\n\n" "\n.\n" body "${body}")
    string(REPLACE "\n" "\n " body "${body}")
    file(WRITE ${destination}
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: ${CPACK_PACKAGE_NAME}\n\n"
        "Files: *\n"
        "Copyright: ${holder}\n"
        "License: ISC\n"
        " ${body}\n")
endfunction()

# The zips and the tarball are made by a script of ours (packaging/make_zip.py,
# packaging/make_tarball.py), which fixes their entries' order, dates and
# attributes; CPack only stages the files for it.
function(package_by_script file_name extension script)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(CPACK_GENERATOR External PARENT_SCOPE)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON PARENT_SCOPE)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/script_package.cmake PARENT_SCOPE)
    set(CPACK_PACKAGE_PYTHON ${Python3_EXECUTABLE} PARENT_SCOPE)
    set(CPACK_PACKAGE_MAKER ${PROJECT_SOURCE_DIR}/packaging/${script} PARENT_SCOPE)
    set(CPACK_PACKAGE_EXTENSION ${extension} PARENT_SCOPE)
    set(CPACK_PACKAGE_FILE_NAME ${file_name} PARENT_SCOPE)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF PARENT_SCOPE)
endfunction()

if(PLATFORM_HOME STREQUAL "posix" AND MUSL_STATIC)
    # One folder to unpack anywhere: the programs, their pages as they are,
    # the licence and a README.
    configure_file(packaging/README-Linux.txt ${PROJECT_BINARY_DIR}/README @ONLY)
    install(TARGETS flank pickone RUNTIME DESTINATION .)
    install(FILES man/flank.1 man/pickone.1 LICENSE ${PROJECT_BINARY_DIR}/README DESTINATION .)
    package_by_script(${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR} tar.gz make_tarball.py)
elseif(PLATFORM_HOME STREQUAL "posix")
    set(doc_dir share/doc/${CPACK_PACKAGE_NAME})
    write_debian_copyright(${PROJECT_BINARY_DIR}/copyright)
    string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)

    # Debian wants the pages and the changelog compressed; -n keeps the
    # name and time out of the gzip header.
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    set(compressed)
    foreach(source IN ITEMS ${PROJECT_SOURCE_DIR}/man/flank.1 ${PROJECT_SOURCE_DIR}/man/pickone.1
            ${PROJECT_BINARY_DIR}/changelog)
        get_filename_component(name ${source} NAME)
        set(output ${PROJECT_BINARY_DIR}/compressed/${name}.gz)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PROJECT_BINARY_DIR}/compressed/${name}
            COMMAND ${GZIP_EXECUTABLE} -n -9 -f ${PROJECT_BINARY_DIR}/compressed/${name}
            DEPENDS ${source}
            COMMENT "Compressing ${name}")
        list(APPEND compressed ${output})
    endforeach()
    add_custom_target(compressed_docs ALL DEPENDS ${compressed})

    # The install writes its list of files here; made now, it stays the
    # builder's when the install runs through sudo, and no file in the
    # build folder becomes root's.
    file(TOUCH ${PROJECT_BINARY_DIR}/install_manifest.txt)
    install(TARGETS flank pickone RUNTIME DESTINATION bin)
    # Stripping, as Debian does, also drops the compilers' version notes.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(program IN ITEMS $<TARGET_FILE_NAME:flank> $<TARGET_FILE_NAME:pickone>)
                execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                    \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program} COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()")
    install(FILES ${PROJECT_BINARY_DIR}/compressed/flank.1.gz ${PROJECT_BINARY_DIR}/compressed/pickone.1.gz
        DESTINATION share/man/man1)
    install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/compressed/changelog.gz
        DESTINATION ${doc_dir})
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
    set(CPACK_STRIP_FILES ON)
elseif(PLATFORM_HOME STREQUAL "dos")
    write_with_crlf(${PROJECT_SOURCE_DIR}/packaging/README-DOS.TXT ${PROJECT_BINARY_DIR}/README.TXT)
    write_with_crlf(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.TXT)
    install(FILES ${PROJECT_BINARY_DIR}/FLANK.COM ${PROJECT_BINARY_DIR}/PICKONE.COM
        ${PROJECT_BINARY_DIR}/README.TXT ${PROJECT_BINARY_DIR}/LICENSE.TXT examples/BOX.BAT examples/MENU.BAT
        DESTINATION .)
    package_by_script(${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-dos zip make_zip.py)
elseif(PLATFORM_HOME STREQUAL "windows")
    write_with_crlf(${PROJECT_SOURCE_DIR}/packaging/README-Windows.txt ${PROJECT_BINARY_DIR}/README.txt)
    write_with_crlf(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
    install(TARGETS flank pickone RUNTIME DESTINATION .)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt examples/box.cmd
        examples/menu.cmd DESTINATION .)
    package_by_script(${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows zip make_zip.py)
endif()

include(CPack)
