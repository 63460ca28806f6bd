# The Linux install rules and `cmake --build --preset release --target
# package`: a Debian package in build/release/package/. The program lives in
# a folder of its own, /usr/lib/upgrade-wizard, because it reads VIDorud.bin
# and starts restart.exe from beside itself; /usr/bin/upgrade-wizard is a
# relative link to it, so the tree also works unpacked under another root.
set(UW_PROGRAM_DIR lib/upgrade-wizard)
set(UW_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)
# Set with the version at each release: the man page, the metainfo and the
# changelog carry it.
set(UW_RELEASE_DATE 2026-12-13)
set(UW_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 12:00:00 +0000")
set(UW_PACKAGE_MAINTAINER "Orvane Broadband <firmware@orvane.example>" CACHE STRING
  "Maintainer of the Debian package")

# Whether the package carries the firmware decides what it tells the user.
if(UW_FIRMWARE)
  set(UW_FIRMWARE_NOTE "This package carries the firmware file, VIDorud.bin.")
  set(UW_FIRMWARE_MAN "This package carries it.")
else()
  set(UW_FIRMWARE_NOTE "This package carries no firmware: put the VIDorud.bin that Orvane gave
you in /usr/${UW_PROGRAM_DIR}/ (as root) before you start the program.")
  set(UW_FIRMWARE_MAN "This package carries none: put the VIDorud.bin that Orvane gave you there\n(as root) before you start the program.")
endif()

set(uw_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(UW_PROGRAM_DIR_ABSOLUTE /usr/${UW_PROGRAM_DIR})
configure_file(${uw_linux}/com.orvane.UpgradeWizard.metainfo.xml.in
  ${UW_PACKAGE_FILES}/com.orvane.UpgradeWizard.metainfo.xml @ONLY)
configure_file(${uw_linux}/upgrade-wizard.1.in ${UW_PACKAGE_FILES}/upgrade-wizard.1 @ONLY)
configure_file(${uw_linux}/changelog.in ${UW_PACKAGE_FILES}/changelog @ONLY)
file(CREATE_LINK ../${UW_PROGRAM_DIR}/upgrade-wizard ${UW_PACKAGE_FILES}/upgrade-wizard SYMBOLIC)

# Debian compresses the man page and changelog without a name or time in
# the header (gzip -n), so equal builds give equal packages.
set(uw_generated "")
foreach(file upgrade-wizard.1 changelog)
  add_custom_command(OUTPUT ${UW_PACKAGE_FILES}/${file}.gz
    COMMAND gzip -9nc ${UW_PACKAGE_FILES}/${file} > ${UW_PACKAGE_FILES}/${file}.gz
    DEPENDS ${UW_PACKAGE_FILES}/${file} VERBATIM)
  list(APPEND uw_generated ${UW_PACKAGE_FILES}/${file}.gz)
endforeach()

# The hicolor icons: the window icon drawn at each size by our own code
# (tools/icon-pixmap), stored as PNG without a time stamp.
set(UW_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(size ${UW_ICON_SIZES})
  set(png ${UW_PACKAGE_FILES}/icons/${size}/upgrade-wizard.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${UW_PACKAGE_FILES}/icons/${size}
    COMMAND icon-pixmap ${size} ${UW_PACKAGE_FILES}/icons/${size}/upgrade-wizard.pam
    COMMAND convert ${UW_PACKAGE_FILES}/icons/${size}/upgrade-wizard.pam -strip PNG32:${png}
    DEPENDS icon-pixmap VERBATIM)
  list(APPEND uw_generated ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(linux-package-files ALL DEPENDS ${uw_generated})

install(TARGETS upgrade-wizard RUNTIME DESTINATION ${UW_PROGRAM_DIR})
install(FILES ${UW_PACKAGE_FILES}/upgrade-wizard DESTINATION bin)
# A build pinned to its firmware ships exactly that file beside the program.
if(UW_FIRMWARE)
  install(FILES ${UW_FIRMWARE} DESTINATION ${UW_PROGRAM_DIR} RENAME VIDorud.bin)
endif()
install(FILES ${uw_linux}/com.orvane.UpgradeWizard.desktop DESTINATION share/applications)
install(FILES ${UW_PACKAGE_FILES}/com.orvane.UpgradeWizard.metainfo.xml DESTINATION share/metainfo)
install(FILES ${uw_linux}/upgrade-wizard.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${UW_PACKAGE_FILES}/upgrade-wizard.1.gz DESTINATION share/man/man1)
install(FILES ${uw_linux}/copyright ${UW_PACKAGE_FILES}/changelog.gz
  DESTINATION share/doc/upgrade-wizard)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME upgrade-wizard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${UW_COMPANY}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${UW_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${UW_HOMEPAGE}")
# The libraries come from dpkg-shlibdeps; the faces the pages are drawn
# with are looked up by name through fontconfig, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware upgrade wizard for the Vexmor DSL-318K ADSL modem")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A wizard for Orvane customers that checks the Vexmor DSL-318K modem over the
Ethernet cable (that it answers, that it is the right modem, whether it
already has the new firmware) and writes the firmware to it.

${UW_FIRMWARE_NOTE}")
include(CPack)
