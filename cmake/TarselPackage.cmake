# The Debian package a technician installs (scripts/package.sh; cpack in the
# build folder). It holds the install component "program" alone: the
# executable, its launcher entry, the icons and the copyright file. The demo,
# the automation build, the tests, the benchmarks and the build-time tools
# install nothing, so nothing of them can reach the package.

# Installing builds nothing by itself: package.sh builds the program alone
# rather than every test and benchmark the "all" target holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TARSEL_PACKAGE_NAME tarsel-installer)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/${TARSEL_PACKAGE_NAME}
  COMPONENT program)

set(CPACK_GENERATOR DEB)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};program;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME ${TARSEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR Morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Tarsel Installer: provisions hotel Android TVs with the Tarsel IPTV launcher")
set(CPACK_PACKAGE_DESCRIPTION
  "Installation staff use it to provision hotel and hospital Android TVs with
the Tarsel IPTV launcher (dev.morvane.iptv): sign in, survey the LAN, connect
the TVs over adb, install the launcher room by room, and look after each TV
in a device console. The front end is built into the program; the Android
platform tools are fetched on first use when none are present.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tarsel-installer_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morvane <tarsel-installer@morvane.dev>")
# Depends is worked out by dpkg-shlibdeps from the libraries the binary links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The installed binary is stripped; its debug information goes into a
# separate tarsel-installer-dbgsym .ddeb (the build carries it anyway).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_THREADS 4)

include(CPack)
