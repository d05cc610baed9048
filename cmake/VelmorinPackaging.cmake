# The Debian package: `cmake --preset deb && cmake --build --preset deb`, then `cpack` in build/deb,
# gives velmorin_<version>_<architecture>.deb with what `cmake --install` puts under /usr. With
# SOURCE_DATE_EPOCH set (scripts/build-deb.sh takes it from the commit) two builds of one commit
# give the same bytes.
if(WIN32 OR NOT TARGET velmorin)
  return()
endif()
include(GNUInstallDirs)

# Stripped as dh_strip does: besides the symbols, the compiler's .comment and the .note section.
set(velmorin_installed_program
    "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmorin")
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                          \"${velmorin_installed_program}\" COMMAND_ERROR_IS_FATAL ANY)
endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorin)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Velmorin maintainers <maintainers@velmorin.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows since when and how long the computer has been on")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmorin opens one small window, in Italian, that shows the date and time at\n"
    "which the computer was started and how long it has been running since, in\n"
    "days, hours, minutes and seconds, refreshed every second.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross-build names the architecture it builds for in DEB_HOST_ARCH (cmake/debian-cross.cmake);
# CPack alone would take the build machine's.
if(DEFINED ENV{DEB_HOST_ARCH})
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "$ENV{DEB_HOST_ARCH}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary itself; the faces the program draws the window's fonts in
# ("MS Sans Serif" in DejaVu Sans, "Arial" in Liberation Sans: app/fonts.cc) are not a library
# dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation")
# Qt's Wayland platform plugin, for running natively on Wayland; the X11 one comes with
# libqt6gui6, which the program depends on already.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
