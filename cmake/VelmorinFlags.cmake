# Compiler settings shared by every target of the project, through one interface library.
add_library(velmorin_flags INTERFACE)
add_library(velmorin::flags ALIAS velmorin_flags)

target_compile_options(velmorin_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                -Wsign-conversion -Wnon-virtual-dtor)
# GCC 12 reports overlapping copies inside libstdc++'s own std::string code when optimising (GCC
# bug 105329); none of them is in our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(velmorin_flags INTERFACE -Wno-restrict)
endif()
# Windows code speaks the wide-character API and takes no min/max macros from windows.h. The
# executables run on Windows 7 SP1 and later: their headers say 6.1, so that older systems refuse
# them with their own message.
if(WIN32)
  target_compile_definitions(velmorin_flags INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
  target_link_options(
    velmorin_flags INTERFACE -Wl,--major-os-version,6 -Wl,--minor-os-version,1
    -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,1)
endif()
if(VELMORIN_WARNINGS_AS_ERRORS)
  target_compile_options(velmorin_flags INTERFACE -Werror)
endif()

if(VELMORIN_SANITIZE)
  set(velmorin_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
                          -fno-omit-frame-pointer)
  target_compile_options(velmorin_flags INTERFACE ${velmorin_sanitizers})
  target_link_options(velmorin_flags INTERFACE ${velmorin_sanitizers})
endif()
