# The program on an X desktop: an X client with its icon made into it, and
# its Debian package (cmake/package.cmake).

# The window's icon, from the PNG icons, is made into the program.
find_package(ZLIB REQUIRED)
add_executable(icon_data tools/icon_data.cpp)
target_link_libraries(icon_data PRIVATE ZLIB::ZLIB)
quennic_warnings(icon_data)
add_custom_command(OUTPUT icon_data.cpp
  COMMAND icon_data ${PROJECT_BINARY_DIR}/icon_data.cpp ${icon_files}
  DEPENDS icon_data ${icon_files}
  VERBATIM)

# What the program does on an X desktop beyond GLUT. An object library, so
# that the Xlib functions it defines are always linked, and linked into the
# window tests that check them.
add_library(quennic_x11 OBJECT src/app/platform_x11.cpp src/app/platform_desktop.cpp src/app/xlib_overrides_x11.cpp
            ${PROJECT_BINARY_DIR}/icon_data.cpp)
target_include_directories(quennic_x11 PUBLIC src/app)
target_link_libraries(quennic_x11 PUBLIC quennic_app GLUT::GLUT OpenGL::GL X11::X11 X11::Xi ${CMAKE_DL_LIBS})
# The executable exports the Xlib functions it defines, so that freeglut's
# and Mesa's calls reach them.
target_link_options(quennic_x11 INTERFACE -Wl,--export-dynamic-symbol=XGetGeometry
                    -Wl,--export-dynamic-symbol=XSetWMProperties -Wl,--export-dynamic-symbol=XNextEvent)
quennic_warnings(quennic_x11)

add_executable(quennic src/app/main.cpp)
target_link_libraries(quennic PRIVATE quennic_x11)
set_target_properties(quennic PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# Every relocation is resolved at start, so the whole GOT can be read-only.
target_link_options(quennic PRIVATE -Wl,-z,now)
quennic_warnings(quennic)

install(TARGETS quennic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
include(cmake/package.cmake)
