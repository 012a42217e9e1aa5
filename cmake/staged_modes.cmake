# Run by cpack once the files are staged: every directory gets the mode a
# distribution expects, whatever the packager's umask gave the ones that
# cpack and the install made.
file(GLOB_RECURSE directories LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(path IN LISTS directories)
    if(IS_DIRECTORY ${path})
        file(CHMOD ${path} PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    endif()
endforeach()
