# The Debian package, built by `make package` (CPack) from the install rules. Runtime libraries
# the executable links come from dpkg-shlibdeps; what it only loads at run time is listed here:
# the SVG icon engine plugin (libqt6svg6) that draws the Breeze icons, the icon theme itself,
# and xdg-utils behind QDesktopServices::openUrl.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "Orvane developers")
set(CPACK_PACKAGE_CONTACT "Orvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk usage analyzer that draws folders as a treemap")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvane scans a volume or a folder in the background and shows the size tree as a\n"
    "squarified, colour-banded treemap that you drill into. A tooltip, a sidebar and a\n"
    "detail panel explain what is under the pointer, and files and folders collected\n"
    "into a strip are moved to the trash in one action.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/orvane/orvane")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= 6.4), breeze-icon-theme, xdg-utils")
# pkexec and polkitd only for "Scan as Administrator"; without them the button says so.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-wayland, pkexec, polkitd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
