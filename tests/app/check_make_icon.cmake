# Runs make_icon into the build tree and compares its icon with the committed one.
set(out "${WORK_DIR}/make_icon_output")
file(MAKE_DIRECTORY "${out}")
execute_process(COMMAND "${MAKE_ICON}" "${out}/velmorin.ico" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_icon failed: ${result}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${out}/velmorin.ico"
                        "${SOURCE_DIR}/velmorin.ico" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "velmorin.ico differs from the committed file: rebuild the "
                      "velmorin_icon_update target and commit the result")
endif()
