# `cmake --build --preset win32 --target package`: a zip with the program
# and its read-me, which gets Windows line ends so every editor shows it.
install(TARGETS upgrade-wizard RUNTIME DESTINATION .)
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
set(CPACK_SYSTEM_NAME win32)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
