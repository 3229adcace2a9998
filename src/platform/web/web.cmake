# The web build's page: index.html beside index.js, index.wasm and index.data (the packed
# assets). The page is our own file rather than an emscripten shell: this emscripten's HTML
# minifier cannot be run from an optimised build.
file(GLOB LUDO_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(APPEND LUDO_MAIN_SOURCES ${LUDO_WEB_SOURCES})

function(ludo_web_target target)
  set(web ${CMAKE_SOURCE_DIR}/src/platform/web)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .js)
  target_link_options(${target} PRIVATE
    "SHELL:--js-library ${web}/library_ludo.js"
    "SHELL:--js-library ${web}/library_web_app.js"
    "SHELL:--js-library ${web}/library_analytics_upload.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_RUNTIME_METHODS=[]
    -sEXPORTED_FUNCTIONS=[_main,_malloc,_free])
  # The packed assets and the page's script change without any C++ source changing.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/library_ludo.js;${web}/library_analytics_upload.js;${assets}")
  # The phone app's files (manifest, icons, service worker) and the precompressed copies are
  # remade with every link; the app's own files relink too, so that their change makes a new
  # version.
  file(GLOB app_files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${web}/app/* ${web}/app/icons/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/library_web_app.js;${app_files};${web}/index.html")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web}/index.html ${CMAKE_BINARY_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -DWEB_APP=${web}/app -DOUT=${CMAKE_BINARY_DIR} -P ${web}/app/web_app_files.cmake)
endfunction()
