# Cross-build for 64-bit Windows with Debian's mingw-w64; the tests run under Wine through CTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
# The POSIX thread model: the win32 one of GCC 12 has no std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable per program: the C and C++ run-time libraries are linked in, so
# nothing but Windows' own DLLs has to sit beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest starts every test executable through Wine, each on a desktop and in a Wine prefix of its
# own, copied from the one in build/windows/wine (tests/e2e/desktop_session.py, WineSession). Without
# Wine the build still works; only ctest cannot run.
find_program(VELMORIN_WINE NAMES wine wine64)
if(VELMORIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/python3
                                    "${CMAKE_CURRENT_LIST_DIR}/../tests/e2e/desktop_session.py"
                                    --wine "${CMAKE_BINARY_DIR}/wine" -- "${VELMORIN_WINE}")
endif()
