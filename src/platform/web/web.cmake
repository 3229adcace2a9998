# The web build's page: index.html beside index.js, index.wasm, index.data (the packed scenes,
# settings and font) and assets/ (the pictures and sounds). The page is our own file rather
# than an emscripten shell: this emscripten's HTML minifier cannot be run from an optimised
# build.
file(GLOB LUDO_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(APPEND LUDO_MAIN_SOURCES ${LUDO_WEB_SOURCES})

# Pictures and sounds are not packed: they lie beside the page in assets/ and are fetched as the
# scenes need them, so the first scene shows before the rest has come. The packed file system
# holds only their names (empty files), which the scene loader checks scenes against.
function(ludo_web_assets out)
  set(names ${CMAKE_BINARY_DIR}/asset-names)
  file(REMOVE_RECURSE ${names})
  file(GLOB media CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/assets
       ${CMAKE_SOURCE_DIR}/assets/sprites/*.png ${CMAKE_SOURCE_DIR}/assets/ads/*.png
       ${CMAKE_SOURCE_DIR}/assets/sounds/*.ogg)
  foreach(f ${media})
    file(WRITE ${names}/${f} "")
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The pictures the first scene (the main menu, with the studio's splash over it) shows, for the
# page to fetch while the program itself still downloads: a script run before the program.
function(ludo_web_first_pictures out)
  file(READ ${CMAKE_SOURCE_DIR}/assets/scenes/main_menu.json menu)
  string(REGEX MATCHALL "\"sprite\": *\"[A-Za-z0-9_]+\"" found "${menu}")
  set(keys "\"ads/splash\"")
  foreach(f ${found})
    string(REGEX REPLACE ".*\"([A-Za-z0-9_]+)\"$" "\\1" name "${f}")
    list(APPEND keys "\"sprites/${name}\"")
  endforeach()
  list(REMOVE_DUPLICATES keys)
  string(JOIN ", " joined ${keys})
  # The two pictures the first frame shows when the studio's splash is on: the splash, over the
  # menu's backdrop (its first object, a picture covering the whole scene), which the page
  # paints before the program runs (app/launch_frame.js).
  set(launch "null")
  file(READ ${CMAKE_SOURCE_DIR}/assets/config/services.json services)
  string(JSON ads ERROR_VARIABLE no_ads GET "${services}" advertising enabled)
  string(JSON first ERROR_VARIABLE none GET "${menu}" objects 0)
  string(JSON sprite ERROR_VARIABLE no_sprite GET "${first}" image sprite)
  string(JSON size ERROR_VARIABLE no_size GET "${first}" size)
  string(JSON at ERROR_VARIABLE no_at GET "${first}" position)
  string(REGEX REPLACE "[ \n]" "" size "${size}")
  string(REGEX REPLACE "[ \n]" "" at "${at}")
  set(launch "")
  if(NOT no_ads AND ads AND NOT no_sprite AND size STREQUAL "[540,960]" AND at STREQUAL "[270,480]")
    set(launch " data-cover=\"ads/splash\" data-backdrop=\"sprites/${sprite}\"")
  endif()
  set(LUDO_LAUNCH_PICTURES "${launch}" PARENT_SCOPE)
  set(file ${CMAKE_BINARY_DIR}/first_pictures.js)
  file(WRITE ${file} "// Made by web.cmake from the main menu's scene.\nvar LudoFirstPictures = [${joined}];\n")
  set(${out} ${file} PARENT_SCOPE)
endfunction()

function(ludo_web_target target)
  set(web ${CMAKE_SOURCE_DIR}/src/platform/web)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .js)
  ludo_web_assets(names)
  ludo_web_first_pictures(first)
  # The page, with the pictures of the first frame it paints itself named on that script's tag.
  # The app's two small scripts are written into it after each link (app/web_app_files.cmake):
  # their marks are left as they are here.
  set(WEB_APP_JS "@WEB_APP_JS@")
  set(LAUNCH_FRAME_JS "@LAUNCH_FRAME_JS@")
  configure_file(${web}/index.html ${CMAKE_BINARY_DIR}/index.in.html @ONLY)
  # The program's script opens with a hint that Chromium reads: nearly all of its functions run
  # at the start, so it compiles them all at once beside the page's thread as the file arrives,
  # instead of one by one on that thread as each first runs.
  target_link_options(${target} PRIVATE
    "SHELL:--extern-pre-js ${web}/compile_hint.js"
    "SHELL:--pre-js ${first}"
    "SHELL:--js-library ${web}/library_ludo.js"
    "SHELL:--js-library ${web}/library_ludo_media.js"
    "SHELL:--js-library ${web}/library_web_app.js"
    "SHELL:--js-library ${web}/library_analytics_upload.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/scenes@/assets/scenes"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/config@/assets/config"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/fonts/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf"
    "SHELL:--preload-file ${names}@/assets"
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sEXPORTED_RUNTIME_METHODS=[]
    -sEXPORTED_FUNCTIONS=[_main,_malloc,_free])
  # The packed assets and the page's script change without any C++ source changing.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               "${web}/compile_hint.js;${web}/library_ludo.js;${web}/library_ludo_media.js;${web}/library_analytics_upload.js;${first};${assets}")
  # The phone app's files (manifest, icons, service worker) and the precompressed copies are
  # remade with every link; the app's own files relink too, so that their change makes a new
  # version.
  file(GLOB app_files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${web}/app/* ${web}/app/icons/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${web}/library_web_app.js;${app_files};${web}/index.html")
  # The pictures and sounds lie beside the page before the app's files are listed, as the
  # service worker keeps them too.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets/sprites ${CMAKE_BINARY_DIR}/assets/sprites
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets/ads ${CMAKE_BINARY_DIR}/assets/ads
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets/sounds ${CMAKE_BINARY_DIR}/assets/sounds
    COMMAND ${CMAKE_COMMAND} -DWEB_APP=${web}/app -DOUT=${CMAKE_BINARY_DIR} -P ${web}/app/web_app_files.cmake)
endfunction()
