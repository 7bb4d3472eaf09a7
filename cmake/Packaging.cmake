# The package `cpack` makes in the build folder: on Linux the Debian package (or
# `cpack -G DEB -B <folder>`), on macOS a disk image holding tallowick.app. It holds what
# `cmake --install` installs. The Debian package's library dependencies are read from the
# program by dpkg-shlibdeps (Debian package dpkg-dev).
set(CPACK_PACKAGE_NAME "tallowick")
set(CPACK_PACKAGE_VENDOR "Tallowick")
set(CPACK_PACKAGE_CONTACT "Tallowick <desktop@tallowick.com>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Trade on the Tallowick exchange in a window of its own")
set(CPACK_PACKAGE_DESCRIPTION
    "Tallowick Desktop shows the Tallowick trading web application in its own window, \
rendered by WebKitGTK, with the desktop's menu bar and About dialog. Logins are kept \
between runs, and outside links open in the web browser.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tallowick.com")

if(APPLE)
  set(CPACK_GENERATOR "DragNDrop")
  set(CPACK_DMG_VOLUME_NAME "Tallowick")
  set(CPACK_DMG_FORMAT "UDZO")
  # Stripping would change the signed program and break its signature.
  set(CPACK_STRIP_FILES OFF)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# The installed program carries no debugging symbols.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icon cache and the launcher database are refreshed by the desktop packages' own
# triggers on /usr/share/icons and /usr/share/applications: no maintainer scripts.

include(CPack)
