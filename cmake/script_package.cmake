# Run by cpack's External generator once the files are staged: each archive
# of CPACK_PACKAGE_ARCHIVES is made of its folder of the staged files.
set(archives ${CPACK_PACKAGE_ARCHIVES})
set(CPACK_EXTERNAL_BUILT_PACKAGES)
while(archives)
    list(POP_FRONT archives archive folder)
    set(package ${CPACK_TOPLEVEL_DIRECTORY}/${archive})
    execute_process(COMMAND ${CPACK_PACKAGE_PYTHON} ${CPACK_PACKAGE_MAKER} ${CPACK_PACKAGE_MAKER_OPTIONS}
        ${package} ${CPACK_TEMPORARY_DIRECTORY}/${folder} COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND CPACK_EXTERNAL_BUILT_PACKAGES ${package})
endwhile()
