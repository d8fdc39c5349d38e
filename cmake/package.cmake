# Installing the program as a desktop program, and its Debian package:
# the program, its desktop entry, icons, AppStream metainfo, manual page,
# copyright and changelog, packaged by `cpack -G DEB` in the build tree.
set(QUENNIC_APP_ID io.github.quennic.quennic)
set(QUENNIC_SCREENSHOTS "https://raw.githubusercontent.com/quennic/quennic/main/docs" CACHE STRING
    "Where the pictures in docs/ are published, for the AppStream screenshots")
set(QUENNIC_BUG_TRACKER "https://github.com/quennic/quennic/issues" CACHE STRING "Where users report bugs")
# The default maintainer is a placeholder, on the top-level domain kept for
# addresses that reach no one: whoever makes a package for others to install
# names themselves, and a release build refuses to go without.
set(QUENNIC_MAINTAINER "The Quennic developers <maintainer@quennic.invalid>" CACHE STRING
    "The package's maintainer, as \"Name <address>\"")
option(QUENNIC_RELEASE "Make packages for release: they must name a real maintainer" OFF)
if(QUENNIC_RELEASE AND QUENNIC_MAINTAINER MATCHES "@([^>]*\\.)?(invalid|example|test|localhost|example\\.(com|net|org))>$")
  message(FATAL_ERROR "QUENNIC_MAINTAINER is a placeholder (${QUENNIC_MAINTAINER}); a release package names "
                      "its real maintainer: -DQUENNIC_MAINTAINER=\"Name <address>\"")
endif()

# The Debian architecture the package is for: the one the compiler builds
# for, which is this machine's own unless cross-compiling.
find_program(QUENNIC_DPKG_ARCHITECTURE dpkg-architecture)
if(QUENNIC_DPKG_ARCHITECTURE)
  set(target_option "")
  if(CMAKE_CROSSCOMPILING)
    set(target_option -t ${CMAKE_LIBRARY_ARCHITECTURE})
  endif()
  execute_process(COMMAND ${QUENNIC_DPKG_ARCHITECTURE} ${target_option} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE QUENNIC_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUENNIC_DEB_ARCHITECTURE})
endif()

set(data ${PROJECT_SOURCE_DIR}/data)
set(generated ${PROJECT_BINARY_DIR}/data)
configure_file(${data}/metainfo.xml.in ${generated}/${QUENNIC_APP_ID}.metainfo.xml @ONLY)
configure_file(${data}/copyright.in ${generated}/copyright @ONLY)
configure_file(${data}/changelog.in ${generated}/changelog @ONLY)
configure_file(${data}/quennic.1.in ${generated}/quennic.1 @ONLY)

# Debian keeps manual pages and changelogs compressed, without timestamps.
find_program(QUENNIC_GZIP gzip REQUIRED)
foreach(file quennic.1 changelog)
  add_custom_command(OUTPUT ${generated}/${file}.gz
                     COMMAND ${QUENNIC_GZIP} -9 -n -f -k ${generated}/${file}
                     DEPENDS ${generated}/${file})
  list(APPEND compressed ${generated}/${file}.gz)
endforeach()
add_custom_target(quennic_data ALL DEPENDS ${compressed})

install(FILES ${data}/quennic.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${QUENNIC_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${data}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${generated}/quennic.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's copyright file and changelog belong in the Debian package alone:
# `cmake --install` leaves them out unless asked for `--component debian`.
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
# One package: what `cmake --install` installs, and Debian's files with it.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};quennic;ALL;/" "${PROJECT_BINARY_DIR};quennic;debian;/")
set(CPACK_PACKAGE_NAME quennic)
set(CPACK_PACKAGE_VENDOR "The Quennic developers")
set(CPACK_PACKAGE_CONTACT ${QUENNIC_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spinning open box that shows back-face culling")
# The control file keeps these lines as they are, so each stays under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quennic spins a unit box that is open at the top, with red, green and blue"
  "walls that are all wound counter-clockwise as seen from outside. A pop-up"
  "menu switches face culling off and reverses which winding counts as"
  "front-facing, so that the inside and the outside of the box appear and"
  "vanish as you flip them. It is a small demonstration of back-face culling"
  "for teachers and learners of 3-D graphics, drawn with fixed-function OpenGL"
  "and freeglut.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Filed as what it is, a program for learning: Debian's education section,
# the desktop's Education menu and section 1 of the manual, among the
# programs users run.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUENNIC_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Stripping leaves the compiler's .comment section, which Debian's binaries drop.
set(CPACK_QUENNIC_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/drop-comment-section.cmake)
include(CPack)
