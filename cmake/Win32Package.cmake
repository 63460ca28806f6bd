# `cmake --build --preset win32 --target package`: a zip with the program
# and its read-me, which gets Windows line ends so every editor shows it.
install(TARGETS upgrade-wizard RUNTIME DESTINATION .)

# Signing, ready for a certificate: configured with -DUW_SIGN_CERT and
# -DUW_SIGN_KEY, the install step signs the installed exe, so the zip holds
# the signed one. The install script also takes them as -D values
# (cmake -DUW_SIGN_CERT=... -P cmake_install.cmake), which is how the tests
# sign with a throw-away certificate.
set(UW_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate (PEM) for the exe; empty: not signed")
set(UW_SIGN_KEY "" CACHE FILEPATH "Private key (PEM, unencrypted) of UW_SIGN_CERT")
set(UW_SIGN_TIMESTAMP_URL "" CACHE STRING "Time-stamping server for the signature; empty: none")
set(uw_sign_code "")
foreach(uw_v UW_SIGN_CERT UW_SIGN_KEY UW_SIGN_TIMESTAMP_URL)
  string(APPEND uw_sign_code "if(NOT DEFINED ${uw_v})\n  set(${uw_v} \"${${uw_v}}\")\nendif()\n")
endforeach()
install(CODE "${uw_sign_code}
set(UW_SIGNED_EXE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/upgrade-wizard.exe\")
set(UW_SIGN_NAME \"Orvane Vexmor Firmware Upgrade Software\")
set(UW_SIGN_URL \"${UW_HOMEPAGE}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/SignExe.cmake\")")

file(READ ${PROJECT_SOURCE_DIR}/app/win32/ReadMe.txt uw_readme)
string(REPLACE "\n" "\r\n" uw_readme "${uw_readme}")
file(WRITE ${CMAKE_BINARY_DIR}/package/ReadMe.txt "${uw_readme}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/win32/ReadMe.txt)
install(FILES ${CMAKE_BINARY_DIR}/package/ReadMe.txt DESTINATION .)
# A build pinned to its firmware ships exactly that file beside the exe.
if(UW_FIRMWARE)
  install(FILES ${UW_FIRMWARE} DESTINATION . RENAME VIDorud.bin)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME upgrade-wizard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${UW_COMPANY}")
set(CPACK_SYSTEM_NAME win32)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
