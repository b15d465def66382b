# Compares the command names that the build made (MADE) with the copy kept
# in the repository (KEPT); fails showing the difference and how to mend it.
if(NOT EXISTS "${MADE}")
  message(FATAL_ERROR "${MADE} is not there: build the target command_names_file first")
endif()
execute_process(COMMAND diff -u "${KEPT}" "${MADE}" OUTPUT_VARIABLE difference RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "The command tables changed, and the kept copy of their names did not:\n${difference}\n"
                      "Make it again: cp ${MADE} ${KEPT}")
endif()
