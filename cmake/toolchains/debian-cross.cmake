# debian-cross.cmake - building on Debian for another of its architectures,
# with the cross compiler and the multiarch libraries that
# `scripts/install-deps.sh cross ARCH` installs. The toolchain file of each
# architecture sets QUENNIC_CROSS_TRIPLET (the GNU triplet that names its
# compilers and library folder) and CMAKE_SYSTEM_PROCESSOR, then includes this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QUENNIC_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUENNIC_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUENNIC_CROSS_TRIPLET})
set(PKG_CONFIG_EXECUTABLE ${QUENNIC_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")

# NOTE: no CMAKE_FIND_ROOT_PATH: with multiarch the target's libraries are
# under / in their own folders, and its headers are the shared ones in
# /usr/include. Only this machine's own library folders are kept out.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
                OUTPUT_VARIABLE build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
if(build_multiarch AND NOT build_multiarch STREQUAL QUENNIC_CROSS_TRIPLET)
  list(APPEND CMAKE_IGNORE_PATH /lib/${build_multiarch} /usr/lib/${build_multiarch})
endif()

# Programs built here run under qemu's user-mode emulator, named with its
# library root so that it needs no binfmt_misc registration.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENNIC_CROSS_QEMU} -L /)
