# The WebAssembly programs: the page (build/web-cmake/page/barrage.js, packed into build/web by
# scripts/package-web.sh) and the node program (build/web-cmake/node/barrage.js) with the
# desktop binary's command line.
file(GLOB APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp src/app/bot/*.cpp)

set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(WEB_LINK_OPTIONS -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864)

add_executable(barrage_node ${APP_SOURCES})
target_link_libraries(barrage_node PRIVATE barrage_game)
target_link_options(barrage_node PRIVATE ${WEB_LINK_OPTIONS} -sENVIRONMENT=node -sNODERAWFS=1
  -sEXIT_RUNTIME=1 "SHELL:--pre-js ${WEB_DIR}/node-pre.js")
set_target_properties(barrage_node PROPERTIES OUTPUT_NAME barrage
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node LINK_DEPENDS ${WEB_DIR}/node-pre.js)

add_executable(barrage_page ${APP_SOURCES})
target_link_libraries(barrage_page PRIVATE barrage_game)
target_link_options(barrage_page PRIVATE ${WEB_LINK_OPTIONS} -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lidbfs.js
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${BARRAGE_FONT_DIR}@/fonts"
  "SHELL:--pre-js ${WEB_DIR}/page-pre.js"
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']")
set_target_properties(barrage_page PROPERTIES OUTPUT_NAME barrage
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/page LINK_DEPENDS ${WEB_DIR}/page-pre.js)
add_dependencies(barrage_page barrage_fonts)
