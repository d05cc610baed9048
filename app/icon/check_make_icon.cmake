# Runs make_icon into the build tree and compares its files with the committed ones.
set(out "${WORK_DIR}/make_icon_output")
file(MAKE_DIRECTORY "${out}")
execute_process(COMMAND "${MAKE_ICON}" "${out}/velmorin.ico" "${out}/velmorin.png"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_icon failed: ${result}")
endif()
foreach(name velmorin.ico velmorin.png)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${out}/${name}"
                          "${SOURCE_DIR}/${name}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs from the committed file: rebuild the "
                        "velmorin_icon_update target and commit the result")
  endif()
endforeach()
