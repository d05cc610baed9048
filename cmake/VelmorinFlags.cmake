# Compiler settings shared by every target of the project, through one interface library.
add_library(velmorin_flags INTERFACE)
add_library(velmorin::flags ALIAS velmorin_flags)

target_compile_options(velmorin_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                -Wsign-conversion -Wnon-virtual-dtor)
if(VELMORIN_WARNINGS_AS_ERRORS)
  target_compile_options(velmorin_flags INTERFACE -Werror)
endif()

if(VELMORIN_SANITIZE)
  set(velmorin_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
                          -fno-omit-frame-pointer)
  target_compile_options(velmorin_flags INTERFACE ${velmorin_sanitizers})
  target_link_options(velmorin_flags INTERFACE ${velmorin_sanitizers})
endif()
