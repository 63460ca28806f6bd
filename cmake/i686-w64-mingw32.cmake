# Cross build for 32-bit Windows with mingw-w64 (posix thread model: the
# win32 model has no std::mutex). The runtime (libstdc++, libgcc,
# winpthread) is linked into each executable, so the program needs only the
# system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(UW_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${UW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${UW_MINGW_TRIPLET}-windres)

# FreeType, libpng and googletest built for mingw by scripts/setup-win32.
if(NOT UW_WIN32_DEPS)
  get_filename_component(UW_WIN32_DEPS "${CMAKE_CURRENT_LIST_DIR}/../.deps/win32" ABSOLUTE)
endif()

# Libraries, headers and package files only from the mingw sysroot and our
# own builds, never from the host; programs (windres, wine) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${UW_MINGW_TRIPLET} ${UW_WIN32_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libz-mingw-w64-dev also ships an import library for zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
