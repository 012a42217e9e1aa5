# What `cmake --install` puts where, and the package CPack makes, per home.
set(CPACK_PACKAGE_NAME flank-pickone)
# The authors and the licence text come from LICENSE alone.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
if(NOT licence_text MATCHES "^Copyright \\(c\\) ([0-9, -]+) ([^\n]+)\n\n(.*)\n$")
    message(FATAL_ERROR "LICENSE does not open with its copyright line")
endif()
set(licence_years "${CMAKE_MATCH_1}")
set(licence_holder "${CMAKE_MATCH_2}")
set(licence_body "${CMAKE_MATCH_3}")
set(licence_name ISC)
set(CPACK_PACKAGE_VENDOR "${licence_holder}")
# Packagers set their own, on the command line or, to outlast the --fresh
# configures of the test command, in the environment. The default's domain
# is reserved (RFC 2606) and never delivers.
if(DEFINED ENV{PACKAGE_MAINTAINER})
    set(default_maintainer "$ENV{PACKAGE_MAINTAINER}")
else()
    set(default_maintainer "The FLANK and PICKONE authors <maintainers@flank-pickone.invalid>")
endif()
set(PACKAGE_MAINTAINER "${default_maintainer}" CACHE STRING "Name <address> of whoever maintains the packages")
# Where the packages are to be fetched, at the project's own (reserved) domain.
set(download_site "https://flank-pickone.invalid/download/")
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
    # An edited source configures again, or the packages would keep the old text.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${destination} "${text}")
endfunction()

# Debian's machine-readable copyright file, from the one licence text.
function(write_debian_copyright destination)
    # The licence text as a continued field: blank lines become " .".
    string(REPLACE "\n\n" "\n.\n" body "${licence_body}")
    string(REPLACE "\n" "\n " body "${body}")
    file(WRITE ${destination}
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: ${CPACK_PACKAGE_NAME}\n\n"
        "Files: *\n"
        "Copyright: ${licence_years} ${licence_holder}\n"
        "License: ${licence_name}\n"
        " ${body}\n")
endfunction()

# The zips and the tarball are made by a script of ours (packaging/make_zip.py,
# packaging/make_tarball.py), which fixes their entries' order, dates and
# attributes; CPack only stages the files for it.
# package_by_script(NAME SCRIPT [OPTIONS option...] ARCHIVES archive folder...):
# each archive is made of one folder of the staged files, by the script with
# those options; NAME is CPack's own for the staging.
function(package_by_script file_name script)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "OPTIONS;ARCHIVES")
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(CPACK_GENERATOR External PARENT_SCOPE)
    set(CPACK_EXTERNAL_ENABLE_STAGING ON PARENT_SCOPE)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/script_package.cmake PARENT_SCOPE)
    set(CPACK_PACKAGE_PYTHON ${Python3_EXECUTABLE} PARENT_SCOPE)
    set(CPACK_PACKAGE_MAKER ${PROJECT_SOURCE_DIR}/packaging/${script} PARENT_SCOPE)
    set(CPACK_PACKAGE_MAKER_OPTIONS ${ARG_OPTIONS} PARENT_SCOPE)
    set(CPACK_PACKAGE_ARCHIVES ${ARG_ARCHIVES} PARENT_SCOPE)
    set(CPACK_PACKAGE_FILE_NAME ${file_name} PARENT_SCOPE)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF PARENT_SCOPE)
endfunction()

# The FreeDOS package's description, APPINFO\FLANKPIK.LSM: the version and
# date every package has, CPack's summary, the authors and licence of
# LICENSE, the packager's name and where the package comes from, which
# FreeDOS's package lists show.
function(write_freedos_lsm destination)
    string(TIMESTAMP entered_date "%Y-%m-%d" UTC)
    string(CONCAT text
        "Begin3\n"
        "Title:          FLANK and PICKONE\n"
        "Version:        ${PROJECT_VERSION}\n"
        "Entered-date:   ${entered_date}\n"
        "Description:    ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n"
        "Keywords:       batch, box, menu, key, errorlevel\n"
        "Author:         ${licence_holder}\n"
        "Maintained-by:  ${PACKAGE_MAINTAINER}\n"
        "Primary-site:   ${download_site}\n"
        "Original-site:  ${download_site}\n"
        "Platforms:      DOS, 386 or later\n"
        "Copying-policy: ${licence_name}\n"
        "End\n")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${destination} "${text}")
endfunction()

# Every shell example, so that a new one joins the POSIX packages.
file(GLOB posix_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.sh)

if(PLATFORM_HOME STREQUAL "posix" AND MUSL_STATIC)
    # One folder to unpack anywhere: the programs, their pages as they are,
    # the licence and a README.
    configure_file(packaging/README-Linux.txt ${PROJECT_BINARY_DIR}/README @ONLY)
    install(TARGETS flank pickone RUNTIME DESTINATION .)
    install(FILES man/flank.1 man/pickone.1 LICENSE ${PROJECT_BINARY_DIR}/README DESTINATION .)
    # The examples beside the programs, which they take first: they run from
    # the unpacked folder as they are.
    install(PROGRAMS ${posix_examples} DESTINATION .)
    set(name ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
    package_by_script(${name} make_tarball.py ARCHIVES ${name}.tar.gz .)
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
    # Where Debian users look for them; they find the programs on PATH.
    install(FILES ${posix_examples} DESTINATION ${doc_dir}/examples)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
    set(CPACK_STRIP_FILES ON)
elseif(PLATFORM_HOME STREQUAL "dos")
    write_with_crlf(${PROJECT_SOURCE_DIR}/packaging/README-DOS.TXT ${PROJECT_BINARY_DIR}/README.TXT)
    write_with_crlf(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.TXT)
    # Every DOS example, so that a new one joins both zips.
    file(GLOB examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.BAT)
    set(programs ${PROJECT_BINARY_DIR}/FLANK.COM ${PROJECT_BINARY_DIR}/PICKONE.COM)
    set(documents ${PROJECT_BINARY_DIR}/README.TXT ${PROJECT_BINARY_DIR}/LICENSE.TXT ${examples})
    # The plain zip, to unpack into a folder of one's own: all side by side,
    # so the examples find the programs beside them.
    install(FILES ${programs} ${documents} DESTINATION plain)
    # The FreeDOS package, laid out as its package tools install it under
    # the DOS folder: the programs in BIN, which is on PATH.
    set(freedos_name FLANKPIK)
    write_freedos_lsm(${PROJECT_BINARY_DIR}/${freedos_name}.LSM)
    install(FILES ${PROJECT_BINARY_DIR}/${freedos_name}.LSM DESTINATION freedos/APPINFO)
    install(FILES ${programs} DESTINATION freedos/BIN)
    install(FILES ${documents} DESTINATION freedos/DOC/${freedos_name})
    set(name ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-dos)
    package_by_script(${name} make_zip.py OPTIONS --dos-names
        ARCHIVES ${name}.zip plain ${freedos_name}.ZIP freedos)
elseif(PLATFORM_HOME STREQUAL "windows")
    write_with_crlf(${PROJECT_SOURCE_DIR}/packaging/README-Windows.txt ${PROJECT_BINARY_DIR}/README.txt)
    write_with_crlf(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
    install(TARGETS flank pickone RUNTIME DESTINATION .)
    # Every cmd.exe example, so that a new one joins the zip.
    file(GLOB examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.cmd)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt ${examples}
        DESTINATION .)
    set(name ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows)
    package_by_script(${name} make_zip.py ARCHIVES ${name}.zip .)
endif()

include(CPack)
