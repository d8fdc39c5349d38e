# The program as a web page: web/index.html with its content-named script
# and wasm in the build tree, drawn through the page's own GL over WebGL
# (gl_web.js), with the window, loop, keys and menu of glut_web.js and the
# page of shell.html; and beside them what makes it an app: its manifest,
# its icons and the service worker sw.js that keeps them all for use with no
# network. Emscripten links into web-link/, and stage_page.mjs makes web/
# from that.
add_executable(quennic_web src/app/main.cpp ${CMAKE_CURRENT_LIST_DIR}/platform_web.cpp)
target_link_libraries(quennic_web PRIVATE quennic_app)
target_link_options(quennic_web PRIVATE
  # Only the JavaScript the page names: Emscripten's own GL and GLUT stay
  # out, so a call that neither gl_web.js nor glut_web.js has fails the link.
  -sAUTO_JS_LIBRARIES=0
  -sAUTO_NATIVE_LIBRARIES=0
  -sFILESYSTEM=0
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web
  -sMINIFY_HTML=0
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/gl_web.js"
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/fit_web.js"
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/glut_web.js"
  "SHELL:--shell-file ${CMAKE_CURRENT_LIST_DIR}/shell.html")
set_target_properties(quennic_web PROPERTIES
  OUTPUT_NAME index
  SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/web-link
  LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/gl_web.js;${CMAKE_CURRENT_LIST_DIR}/fit_web.js;${CMAKE_CURRENT_LIST_DIR}/glut_web.js;${CMAKE_CURRENT_LIST_DIR}/shell.html")
quennic_warnings(quennic_web)

set(web_app_files
  ${CMAKE_CURRENT_LIST_DIR}/manifest.webmanifest
  ${CMAKE_CURRENT_LIST_DIR}/icons/icon-192.png
  ${CMAKE_CURRENT_LIST_DIR}/icons/icon-512.png
  ${CMAKE_CURRENT_LIST_DIR}/icons/icon-maskable-512.png)
# Emscripten runs on node, so the build has it.
find_program(QUENNIC_WEB_NODE node REQUIRED)
add_custom_command(TARGET quennic_web POST_BUILD
  COMMAND ${QUENNIC_WEB_NODE} ${CMAKE_CURRENT_LIST_DIR}/stage_page.mjs
          ${PROJECT_BINARY_DIR}/web-link ${PROJECT_BINARY_DIR}/web ${CMAKE_CURRENT_LIST_DIR}/sw.js.in
          ${web_app_files}
  VERBATIM)
set_property(TARGET quennic_web APPEND PROPERTY LINK_DEPENDS
  "${web_app_files};${CMAKE_CURRENT_LIST_DIR}/sw.js.in;${CMAKE_CURRENT_LIST_DIR}/stage_page.mjs;${CMAKE_CURRENT_LIST_DIR}/content_policy.mjs")

# Debian's emscripten runs its JavaScript optimiser with a node that looks
# for acorn and terser only on NODE_PATH, where Debian keeps them.
if(EXISTS /usr/share/nodejs/acorn)
  set_target_properties(quennic_web PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
endif()
