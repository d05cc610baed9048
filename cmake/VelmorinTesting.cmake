if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest for the host only, with its sources: build those with the cross compiler.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its own CMake defines GTest::gtest and GTest::gtest_main, the names that find_package gives.
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# velmorin_add_test(NAME SOURCES src... [LIBRARIES lib...] [ENVIRONMENT VAR=value...])
# One GoogleTest executable, registered with CTest as one test of the same name.
function(velmorin_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main
                                        velmorin::flags)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
