# The installed layout (docs/installation.md) and the Debian package.
#
#   <prefix>/bin/orbelin-desk, <prefix>/bin/orbelin         the programs
#   <prefix>/share/orbelin-desk/Report/, help/               templates, help pages
#   <prefix>/share/applications/orbelin-desk.desktop         menu entry
#   <prefix>/share/icons/hicolor/<n>x<n>/apps/orbelin-desk.png
#   <prefix>/share/man/man1/orbelin-desk.1.gz, orbelin.1.gz
#   <prefix>/lib/<triplet>/firebird/3.0/plugins/udr/liborbelin_pwd.so
#                                                            where the Firebird server
#                                                            and the embedded engine load
#                                                            UDR modules
#   /etc/orbelin-desk/orbelin-desk.ini (prefix /usr), else <prefix>/etc/...
#
# The generated parts (icons, manual pages, changelog) are made by the target
# orbelin_dist, which scripts/package builds before cpack; "cmake --install"
# needs it built first. The supplier simulator is not installed.

include(GNUInstallDirs)

# cpack and the "install" target build only what is installed (orbelin_dist),
# not every test program.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(ORBELIN_PACKAGE_MAINTAINER "Telmaro a.s. <podpora@telmaro.cz>"
    CACHE STRING "Maintainer of the Debian package (name <address>)")
set(ORBELIN_FIREBIRD_UDR_DIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/firebird/3.0/plugins/udr"
    CACHE STRING "Where the Firebird engine loads UDR modules from, below the prefix")

set(ORBELIN_DIST_DIR ${PROJECT_BINARY_DIR}/dist)
set(ORBELIN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# --- generated parts --------------------------------------------------------
find_program(ORBELIN_HELP2MAN help2man)
find_program(ORBELIN_GZIP gzip REQUIRED)
if(NOT ORBELIN_HELP2MAN)
  set(ORBELIN_HELP2MAN ${CMAKE_COMMAND} -E echo "help2man is missing: scripts/install-deps installs it" COMMAND false)
endif()

# The manual pages, made from each program's own --help.
set(ORBELIN_MAN_PAGES)
foreach(prog IN ITEMS orbelin_desk orbelin)
  get_target_property(out ${prog} OUTPUT_NAME)
  if(NOT out)
    set(out ${prog})
  endif()
  if(out STREQUAL "orbelin-desk")
    set(what "the desktop ordering client")
  else()
    set(what "command-line tool of the ordering client")
  endif()
  set(page ${ORBELIN_DIST_DIR}/man/${out}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORBELIN_DIST_DIR}/man
    COMMAND ${ORBELIN_HELP2MAN} --no-info --no-discard-stderr --section=1 "--name=${what}"
            "--version-string=${PROJECT_VERSION}" --output=${page} $<TARGET_FILE:${prog}>
    COMMAND ${ORBELIN_GZIP} -9nf ${page}
    DEPENDS ${prog}
    COMMENT "Manual page ${out}.1"
    VERBATIM)
  list(APPEND ORBELIN_MAN_PAGES ${page}.gz)
endforeach()

# The icon theme's sizes of the application icon (drawn by the program).
set(ORBELIN_ICON_SIZES 16 24 32 48 64 128 256)
set(ORBELIN_ICON_FILES)
foreach(size IN LISTS ORBELIN_ICON_SIZES)
  list(APPEND ORBELIN_ICON_FILES ${ORBELIN_DIST_DIR}/icons/${size}x${size}/apps/orbelin-desk.png)
endforeach()
add_custom_command(OUTPUT ${ORBELIN_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:orbelin_desk_icons> ${ORBELIN_DIST_DIR}/icons
  DEPENDS orbelin_desk_icons
  COMMENT "Application icons"
  VERBATIM)

# The package's change log, compressed as the Debian policy asks.
configure_file(${ORBELIN_PACKAGING_DIR}/changelog.in ${ORBELIN_DIST_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${ORBELIN_DIST_DIR}/changelog.gz
  COMMAND ${ORBELIN_GZIP} -9nc ${ORBELIN_DIST_DIR}/changelog > ${ORBELIN_DIST_DIR}/changelog.gz
  DEPENDS ${ORBELIN_PACKAGING_DIR}/changelog.in ${ORBELIN_DIST_DIR}/changelog
  COMMENT "Package change log")

add_custom_target(orbelin_dist
  DEPENDS orbelin_desk orbelin orbelin_pwd ${ORBELIN_MAN_PAGES} ${ORBELIN_ICON_FILES}
          ${ORBELIN_DIST_DIR}/changelog.gz)

# --- install rules ----------------------------------------------------------
install(TARGETS orbelin_desk orbelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orbelin_pwd LIBRARY DESTINATION ${ORBELIN_FIREBIRD_UDR_DIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Report/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orbelin-desk/Report)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orbelin-desk/help)
install(FILES ${ORBELIN_PACKAGING_DIR}/orbelin-desk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${ORBELIN_DIST_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${ORBELIN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ORBELIN_PACKAGING_DIR}/copyright ${ORBELIN_DIST_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orbelin-desk)
# The administrator's settings file: /etc for the prefix /usr (as the program
# looks for it), decided when installing, since cpack installs into /usr;
# file(INSTALL) puts DESTDIR in front itself.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(orbelin_etc \"/etc/orbelin-desk\")
  else()
    set(orbelin_etc \"\${CMAKE_INSTALL_PREFIX}/etc/orbelin-desk\")
  endif()
  file(INSTALL \"${ORBELIN_PACKAGING_DIR}/orbelin-desk.ini\"
       DESTINATION \"\${orbelin_etc}\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")

# --- the Debian package -----------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbelin-desk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${ORBELIN_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${ORBELIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# (cpack indents the lines after the first and writes the empty one as ".")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ordering client for a retail shop and its supplier
ORBELIN QORV keeps a local Firebird database with a copy of the supplier's
catalogue, prices, discounts, invoices and statistics, keeps it in step with
the supplier's server, and builds, sends and prints the shop's orders.

This package holds the desktop program, the command-line tool (database
creation and upgrade, headless synchronisation) and the password-hash module
that the database engine loads.")
# Linked libraries are found by dpkg-shlibdeps. The engine is loaded as a
# plugin by the client library and Qt's display plugins by Qt: neither is a
# linked library, so these two are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(WRITE ${ORBELIN_DIST_DIR}/conffiles "/etc/orbelin-desk/orbelin-desk.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${ORBELIN_DIST_DIR}/conffiles)
include(CPack)
