# Installing the program as a desktop program, and its Debian package:
# the program, its desktop entry, icons, AppStream metainfo, manual page,
# copyright and changelog, packaged by `cpack -G DEB` in the build tree.
set(QUENNIC_APP_ID io.github.quennic.quennic)
set(QUENNIC_HOMEPAGE "https://github.com/quennic/quennic" CACHE STRING "The project's home page")
set(QUENNIC_SCREENSHOTS "https://raw.githubusercontent.com/quennic/quennic/main/docs" CACHE STRING
    "Where the pictures in docs/ are published, for the AppStream screenshots")
set(QUENNIC_MAINTAINER "The Quennic developers <maintainers@users.noreply.c-seed-ad54dd5a.example>" CACHE STRING
    "The package's maintainer")

set(data ${PROJECT_SOURCE_DIR}/data)
set(generated ${PROJECT_BINARY_DIR}/data)
configure_file(${data}/metainfo.xml.in ${generated}/${QUENNIC_APP_ID}.metainfo.xml @ONLY)
configure_file(${data}/copyright.in ${generated}/copyright @ONLY)
configure_file(${data}/changelog.in ${generated}/changelog @ONLY)
configure_file(${data}/quennic.6.in ${generated}/quennic.6 @ONLY)

# Debian keeps manual pages and changelogs compressed, without timestamps.
foreach(file quennic.6 changelog)
  add_custom_command(OUTPUT ${generated}/${file}.gz
                     COMMAND gzip -9 -n -f -k ${generated}/${file}
                     DEPENDS ${generated}/${file})
  list(APPEND compressed ${generated}/${file}.gz)
endforeach()
add_custom_target(quennic_data ALL DEPENDS ${compressed})

install(FILES ${data}/quennic.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${QUENNIC_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${data}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${generated}/quennic.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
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
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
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
