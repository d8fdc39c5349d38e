# The program as a web page: web/index.html, index.js and index.wasm in the
# build tree, drawn through Emscripten's fixed-function GL emulation over
# WebGL, with the menu, loop and page of glut_web.js and shell.html.
add_executable(quennic_web src/app/main.cpp)
target_link_libraries(quennic_web PRIVATE quennic_app)
target_link_options(quennic_web PRIVATE
  -sLEGACY_GL_EMULATION=1
  -sGL_UNSAFE_OPTS=0
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web
  -sMINIFY_HTML=0
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/glut_web.js"
  "SHELL:--shell-file ${CMAKE_CURRENT_LIST_DIR}/shell.html")
set_target_properties(quennic_web PROPERTIES
  OUTPUT_NAME index
  SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/web
  LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/glut_web.js;${CMAKE_CURRENT_LIST_DIR}/shell.html")
quennic_warnings(quennic_web)

# Debian's emscripten runs its JavaScript optimiser with a node that looks
# for acorn and terser only on NODE_PATH, where Debian keeps them.
if(EXISTS /usr/share/nodejs/acorn)
  set_target_properties(quennic_web PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
endif()
