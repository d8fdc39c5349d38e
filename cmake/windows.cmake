# The program on Windows: a windowed executable with its icon, manifest and
# version as resources, and its zip and installer, made by `cpack` in the
# build tree (quennic-VERSION-win64.zip and quennic-VERSION-win64.exe).

# The icon, every size of the PNG icons in one .ico, with their alpha: the
# smaller ones as bitmaps, which every Windows shows, and the 256 x 256 one
# as the PNG it is, as Windows' own icons keep it.
find_program(QUENNIC_ICOTOOL icotool REQUIRED)
set(QUENNIC_ICO ${PROJECT_BINARY_DIR}/quennic.ico)
set(bitmap_icons ${icon_files})
list(POP_BACK bitmap_icons png_icon)
add_custom_command(OUTPUT ${QUENNIC_ICO}
  COMMAND ${QUENNIC_ICOTOOL} --create --output=${QUENNIC_ICO} ${bitmap_icons} --raw=${png_icon}
  DEPENDS ${icon_files}
  VERBATIM)

# Windows writes a version as four numbers.
set(QUENNIC_WINDOWS_VERSION ${PROJECT_VERSION}.0)
string(REPLACE "." "," QUENNIC_WINDOWS_VERSION_COMMAS ${QUENNIC_WINDOWS_VERSION})
set(QUENNIC_MANIFEST ${PROJECT_BINARY_DIR}/quennic.manifest)
configure_file(data/windows/quennic.manifest ${QUENNIC_MANIFEST} @ONLY)
configure_file(data/windows/quennic.rc.in ${PROJECT_BINARY_DIR}/quennic.rc @ONLY)
set_source_files_properties(${PROJECT_BINARY_DIR}/quennic.rc PROPERTIES OBJECT_DEPENDS
                            "${QUENNIC_ICO};${QUENNIC_MANIFEST}")

add_library(quennic_win32 OBJECT src/app/platform_win32.cpp src/app/platform_desktop.cpp)
target_link_libraries(quennic_win32 PUBLIC quennic_app GLUT::GLUT OpenGL::GL)
quennic_warnings(quennic_win32)

add_executable(quennic WIN32 src/app/main.cpp ${PROJECT_BINARY_DIR}/quennic.rc)
target_link_libraries(quennic PRIVATE quennic_win32)
set_target_properties(quennic PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
quennic_warnings(quennic)

# The zip holds the program, a short README for Windows users and the
# licence side by side, as text files with Windows' line endings; the
# installer puts the same in the install folder, with a Start menu entry
# and an uninstaller.
configure_file(data/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS quennic RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
# The installer is made from a script of the project's own
# (data/windows/NSIS.template.in).
set(CPACK_GENERATOR ZIP NSIS64)
set(CPACK_PACKAGE_NAME quennic)
set(CPACK_PACKAGE_VENDOR "The Quennic developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quennic, ${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME quennic-${PROJECT_VERSION}-win64)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
set(CPACK_STRIP_FILES ON)
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/data/windows)
set(CPACK_NSIS_MUI_ICON ${QUENNIC_ICO})
set(CPACK_NSIS_MUI_UNIICON ${QUENNIC_ICO})
set(CPACK_NSIS_URL_INFO_ABOUT ${QUENNIC_HOMEPAGE})
set(CPACK_QUENNIC_WINDOWS_VERSION ${QUENNIC_WINDOWS_VERSION})
include(CPack)
