# Cross-build for the Debian architecture DEB_HOST_ARCH (an environment variable, as Debian's own
# tools read it: dpkg-buildflags, dpkg-shlibdeps) on a Debian system that has that architecture's
# libraries beside its own (scripts/roots.sh, cross_root) and the cross compiler for it. Qt's tools
# are the build machine's own. CMake and CTest run the programs built here (the window icon's
# writer, the tests) through qemu-user-static's emulator.
if(NOT DEFINED ENV{DEB_HOST_ARCH})
  message(FATAL_ERROR "debian-cross.cmake: DEB_HOST_ARCH names no Debian architecture to build for")
endif()
foreach(variable HOST_GNU_TYPE HOST_GNU_CPU HOST_MULTIARCH BUILD_MULTIARCH)
  execute_process(COMMAND dpkg-architecture -a $ENV{DEB_HOST_ARCH} -q DEB_${variable}
                  OUTPUT_VARIABLE deb_${variable}
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${deb_HOST_GNU_CPU})
set(CMAKE_CXX_COMPILER ${deb_HOST_GNU_TYPE}-g++)
# Where Debian's multiarch layout keeps the architecture's libraries and their CMake packages.
set(CMAKE_LIBRARY_ARCHITECTURE ${deb_HOST_MULTIARCH})
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${deb_BUILD_MULTIARCH}/cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${deb_HOST_GNU_CPU}-static)
