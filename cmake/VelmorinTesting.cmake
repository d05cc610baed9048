if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest for the host only, with its sources: build those with the cross compiler.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its own CMake defines GTest::gtest and GTest::gtest_main, the names that find_package gives.
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# velmorin_register_test(TEST PROGRAM [WRAPPER command...] [ARGS arg...]
#                        [ENVIRONMENT VAR=value...] [PROPERTIES property value...])
# One CTest test that runs the GoogleTest executable PROGRAM with ARGS, through the WRAPPER command
# where one is given (the cross-build's emulator then comes between the two).
function(velmorin_register_test test program)
  cmake_parse_arguments(ARG "" "" "WRAPPER;ARGS;ENVIRONMENT;PROPERTIES" ${ARGN})
  set(command ${program})
  if(ARG_WRAPPER)
    set(command ${ARG_WRAPPER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${test} COMMAND ${command} --gtest_color=no ${ARG_ARGS})
  if(ARG_ENVIRONMENT)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_PROPERTIES)
    set_tests_properties(${test} PROPERTIES ${ARG_PROPERTIES})
  endif()
  if(WIN32)
    # Under Wine, from the prefix that tests/win32 prepares.
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wine_prefix)
  endif()
endfunction()

# velmorin_add_test_program(NAME SOURCES src... [LIBRARIES lib...])
# A GoogleTest executable, registered by the caller.
function(velmorin_add_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main
                                        velmorin::flags)
endfunction()

# velmorin_add_test(NAME SOURCES src... [LIBRARIES lib...] [WRAPPER command...]
#                   [ENVIRONMENT VAR=value...] [PROPERTIES property value...] [FOR_EACH VAR value...])
# One GoogleTest executable, registered with CTest as one test of the same name; with FOR_EACH, as
# one test per value, NAME.<value> ("/" becoming "_"), each with VAR=value in its environment.
function(velmorin_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;WRAPPER;ENVIRONMENT;PROPERTIES;FOR_EACH"
                        ${ARGN})
  velmorin_add_test_program(${name} SOURCES ${ARG_SOURCES} LIBRARIES ${ARG_LIBRARIES})
  if(NOT ARG_FOR_EACH)
    velmorin_register_test(${name} ${name} WRAPPER ${ARG_WRAPPER} ENVIRONMENT ${ARG_ENVIRONMENT}
                           PROPERTIES ${ARG_PROPERTIES})
    return()
  endif()
  list(POP_FRONT ARG_FOR_EACH variable)
  foreach(value ${ARG_FOR_EACH})
    string(REPLACE "/" "_" suffix "${value}")
    velmorin_register_test(${name}.${suffix} ${name} WRAPPER ${ARG_WRAPPER}
                           ENVIRONMENT ${ARG_ENVIRONMENT} "${variable}=${value}"
                           PROPERTIES ${ARG_PROPERTIES})
  endforeach()
endfunction()

# velmorin_register_cases(PREFIX PROGRAM SOURCE file [WRAPPER command...] [ENVIRONMENT VAR=value...]
#                         [PROPERTIES property value...])
# One CTest test per TEST_F of SOURCE, PREFIX.<name>, each running the GoogleTest executable
# PROGRAM for that test alone, so that CTest's summary tells each one passed, failed or skipped
# (GTEST_SKIP) by itself. A test that ran nothing fails.
function(velmorin_register_cases prefix program)
  cmake_parse_arguments(ARG "" "SOURCE" "WRAPPER;ENVIRONMENT;PROPERTIES" ${ARGN})
  set(pattern "TEST_F\\(([A-Za-z0-9_]+), ([A-Za-z0-9_]+)\\)")
  file(READ "${ARG_SOURCE}" text)
  string(REGEX MATCHALL "${pattern}" found "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARG_SOURCE}")
  foreach(match ${found})
    string(REGEX REPLACE "${pattern}" "\\1.\\2" case "${match}")
    string(REGEX REPLACE "${pattern}" "\\2" name "${match}")
    velmorin_register_test(
      ${prefix}.${name} ${program} WRAPPER ${ARG_WRAPPER} ARGS --gtest_filter=${case}
      ENVIRONMENT ${ARG_ENVIRONMENT}
      PROPERTIES ${ARG_PROPERTIES} FAIL_REGULAR_EXPRESSION "Running 0 tests"
                 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\] 1 test")
  endforeach()
endfunction()
