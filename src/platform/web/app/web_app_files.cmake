# Run after each link of the web build (cmake -P, with WEB_APP = this folder and OUT = the
# build folder): puts the app's files beside the page, writes the service worker with the
# version of this set of files, and writes a gzip copy beside every file that compresses, for a
# host that serves those as they are.
cmake_minimum_required(VERSION 3.20)

file(MAKE_DIRECTORY ${OUT}/icons)
configure_file(${WEB_APP}/manifest.webmanifest ${OUT}/manifest.webmanifest COPYONLY)
# The page, with the app's two small scripts written into it (index.in.html is made by the
# configure step; the scripts can change without it).
file(READ ${WEB_APP}/web_app.js WEB_APP_JS)
file(READ ${WEB_APP}/launch_frame.js LAUNCH_FRAME_JS)
configure_file(${OUT}/index.in.html ${OUT}/index.html @ONLY)
file(GLOB icons RELATIVE ${WEB_APP} ${WEB_APP}/icons/*.png)
foreach(f ${icons})
  configure_file(${WEB_APP}/${f} ${OUT}/${f} COPYONLY)
endforeach()

# Every file the game needs, in one version: the hash of all of them, so that any change makes
# a new version, and an unchanged build the same one.
# The pictures and sounds (assets/, fetched as the scenes need them) are kept too, so that a
# scene opened offline has them.
file(GLOB_RECURSE media RELATIVE ${OUT} ${OUT}/assets/*)
set(files index.html index.js index.wasm index.data manifest.webmanifest ${icons} ${media})
list(SORT files)
set(all "")
set(listed "")
foreach(f ${files})
  if(NOT EXISTS ${OUT}/${f})
    message(FATAL_ERROR "web app: ${OUT}/${f} is missing")
  endif()
  file(SHA256 ${OUT}/${f} hash)
  string(APPEND all "${f} ${hash}\n")
  string(APPEND listed "'${f}', ")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 LUDO_VERSION)
string(REGEX REPLACE ", $" "" LUDO_FILES "${listed}")
configure_file(${WEB_APP}/service_worker.js ${OUT}/sw.js @ONLY)

# Precompressed copies, with no name or time inside, so that the same file gives the same copy.
# Pictures are compressed already.
foreach(f index.html index.js index.wasm index.data manifest.webmanifest sw.js)
  execute_process(COMMAND gzip -9 -n -k -f ${OUT}/${f} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "web app: gzip failed on ${f}")
  endif()
endforeach()
message(STATUS "web app: version ${LUDO_VERSION}")
