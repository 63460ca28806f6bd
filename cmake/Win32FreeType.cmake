# FreeType for the Windows program, built here from the source that
# scripts/setup-win32 keeps, with only the modules our faces need
# (FreeTypeModules.h): a build with every module costs the exe some
# 0.5 MB of drivers it never calls. Defines the target uw_freetype.
# Without that source the full build in UW_WIN32_DEPS serves, with a warning.
include(ExternalProject)

set(UW_FREETYPE_SOURCE_DIR "${UW_WIN32_DEPS}/src/freetype" CACHE PATH
  "FreeType's source, from which the Windows build makes its trimmed FreeType")

if(NOT EXISTS "${UW_FREETYPE_SOURCE_DIR}/CMakeLists.txt")
  message(WARNING "No FreeType source in ${UW_FREETYPE_SOURCE_DIR} (run scripts/setup-win32): "
    "linking the FreeType with every module")
  find_package(freetype CONFIG REQUIRED)
  add_library(uw_freetype INTERFACE)
  target_link_libraries(uw_freetype INTERFACE freetype)
  return()
endif()

set(uw_mingw_root /usr/${UW_MINGW_TRIPLET})
set(uw_mingw_zlib ${uw_mingw_root}/lib/libz.a)
set(uw_ft_prefix ${CMAKE_BINARY_DIR}/freetype-trimmed)
set(uw_ft_library ${uw_ft_prefix}/lib/libfreetype.a)
# A copy of the source, with our module list in place of FreeType's; the
# source itself stays untouched for other builds.
ExternalProject_Add(uw_freetype_build
  PREFIX ${uw_ft_prefix}/work
  SOURCE_DIR ${uw_ft_prefix}/source
  DOWNLOAD_COMMAND ${CMAKE_COMMAND} -E copy_directory ${UW_FREETYPE_SOURCE_DIR} <SOURCE_DIR>
  CMAKE_ARGS -G Ninja -Wno-dev
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DUW_WIN32_DEPS=${UW_WIN32_DEPS}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=${uw_ft_prefix} -DBUILD_SHARED_LIBS=OFF
    # The external zlib, as in scripts/setup-win32: FreeType's own copy
    # clashes with libz.a where the tests link libpng too. None of the
    # other optional libraries.
    -DZLIB_INCLUDE_DIR=${uw_mingw_root}/include -DZLIB_LIBRARY=${uw_mingw_zlib}
    -DFT_DISABLE_ZLIB=OFF -DFT_REQUIRE_ZLIB=ON
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  BUILD_BYPRODUCTS ${uw_ft_library})
ExternalProject_Add_Step(uw_freetype_build modules
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/FreeTypeModules.h
    <SOURCE_DIR>/include/freetype/config/ftmodule.h
  DEPENDEES download DEPENDERS configure
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/FreeTypeModules.h)
file(MAKE_DIRECTORY ${uw_ft_prefix}/include/freetype2)
add_library(uw_freetype STATIC IMPORTED GLOBAL)
set_target_properties(uw_freetype PROPERTIES IMPORTED_LOCATION ${uw_ft_library}
  INTERFACE_INCLUDE_DIRECTORIES ${uw_ft_prefix}/include/freetype2
  INTERFACE_LINK_LIBRARIES ${uw_mingw_zlib})
add_dependencies(uw_freetype uw_freetype_build)
