# `cpack -G DEB` in a build folder: one Debian package with the three programs, the desktop entries,
# the icons, the MIME types, the AppStream file and the licences, installed under /usr.
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR Quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Browser work organised into modes")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvel <packages@quorvel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The long description; CPack puts the summary above it and indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvel organises browser work into modes: named workspaces of tabs that are
switched as one safe transaction, with an inbox of tabs, snapshots, history,
undo, automation rules, focus lists, encrypted storage and backups. The
package holds the application, the desktop widget and the native messaging
host for the Quorvel browser extension.")
# The libraries come from the programs themselves (dpkg-shlibdeps); the rest is what they use at
# run time without linking it: Qt's Russian texts, xdg-open for folders and links, and the icon
# theme the icons go into.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, xdg-utils, hicolor-icon-theme")
# A Wayland session is drawn natively through Qt's Wayland plugin; without it Qt falls back to
# XWayland, which draws blurred at fractional scales and hands no activation between starts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
