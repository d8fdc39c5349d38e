# x86_64-w64-mingw32.cmake - building for 64-bit Windows with Debian's
# mingw-w64 cross compilers (the POSIX-thread ones, which have std::thread),
# finding freeglut where `scripts/install-deps.sh cross windows` builds it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUENNIC_CROSS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENNIC_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENNIC_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENNIC_CROSS_TRIPLET}-windres)

# The compiler's own headers and libraries, and the prefix the install
# script puts freeglut in; nothing of this machine's own.
set(QUENNIC_WINDOWS_PREFIX /usr/local/${QUENNIC_CROSS_TRIPLET} CACHE PATH
    "Where the Windows builds of the libraries are installed")
set(CMAKE_FIND_ROOT_PATH /usr/${QUENNIC_CROSS_TRIPLET} ${QUENNIC_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks in that prefix alone, never at this machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} ${QUENNIC_WINDOWS_PREFIX}/lib/pkgconfig)

# Everything is linked in, the compiler's runtime and its thread library
# too, so that the programs need only Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Programs built here run under Wine (Debian keeps its 64-bit loader off
# PATH), in a Wine prefix of the build's own, with Wine's own notes kept out
# of what they write.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all /usr/lib/wine/wine64)
