# The Debian package: after a release build, `cpack -G DEB` in the build directory gives
# velmorin_<version>_amd64.deb with what `cmake --install` puts under /usr.
if(WIN32 OR NOT TARGET velmorin)
  return()
endif()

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
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary itself; the window's fonts ("Arial" and "MS Sans Serif"
# resolve to their metric-compatible Liberation faces) are not a library dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
