# Run by CPack on the staged files before it packages them: removes the
# compiler's .comment section from the staged program, which stripping keeps.
set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/quennic")
execute_process(COMMAND "${CPACK_QUENNIC_OBJCOPY}" --remove-section=.comment "${program}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "objcopy could not remove .comment from ${program}")
endif()
