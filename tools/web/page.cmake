# The web page, included by the root CMakeLists.txt on the web platform: the program (web_main.cpp on the
# app and the web backend, with the JavaScript layer), then the page put together in WORDLARK_WEB_OUT
# step by step, each step run again only when what it reads changed:
#   wasm-opt over the linked program; the program named by its contents' hash with the page that loads
#   it (program.py), and the manifest; the resource
#   folder copied with its Latin face subset (subset_face.py); its index resources.json (manifest.py); the
#   home-screen icons (icons.py); the service worker over every file (offline.py); the compressed copies
#   (compress.py), last.

set(WEB_ROOT ${CMAKE_SOURCE_DIR})
set(WEB_TOOLS ${WEB_ROOT}/tools/web)
set(WEB_STAMPS ${CMAKE_BINARY_DIR}/page-steps)
# The page goes beside its objects' folder: build-web-obj/ puts it in build-web/.
string(REGEX REPLACE "-obj$" "" web_out_default ${CMAKE_BINARY_DIR})
if(web_out_default STREQUAL CMAKE_BINARY_DIR)
  set(web_out_default ${CMAKE_BINARY_DIR}/page)
endif()
set(WORDLARK_WEB_OUT ${web_out_default} CACHE PATH "Folder the web page is put together in")
set(OUT ${WORDLARK_WEB_OUT})
file(MAKE_DIRECTORY ${OUT} ${WEB_STAMPS})

find_program(WASM_OPT wasm-opt REQUIRED)
find_program(PY python3 REQUIRED)
# The face is subset by the system's Python, which has Debian's fontTools.
set(SYSTEM_PY /usr/bin/python3)

# The program. The JavaScript layer goes in front of the generated code in name order: the engine's
# files first, then the app's own (src/app/web/js/, when there are any).
set(JS ${WEB_ROOT}/src/engine/web/js)
file(GLOB WEB_ENGINE_JS CONFIGURE_DEPENDS ${JS}/layer/*.js)
list(SORT WEB_ENGINE_JS)
file(GLOB WEB_APP_JS CONFIGURE_DEPENDS ${WEB_ROOT}/src/app/web/js/*.js)
list(SORT WEB_APP_JS)
set(WEB_PRE_JS ${WEB_ENGINE_JS} ${WEB_APP_JS})
add_executable(wordlark ${WEB_ROOT}/src/app/web/web_main.cpp)
target_link_libraries(wordlark PRIVATE wordlark_app wordlark_web)
set(WEB_LINK_FLAGS
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0
  -lidbfs.js
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']"
  "SHELL:--js-library ${JS}/library_engine.js")
foreach(f ${WEB_PRE_JS})
  list(APPEND WEB_LINK_FLAGS "SHELL:--pre-js ${f}")
endforeach()
target_link_options(wordlark PRIVATE ${WEB_LINK_FLAGS})
set_property(TARGET wordlark APPEND PROPERTY LINK_DEPENDS ${JS}/library_engine.js ${WEB_PRE_JS})

# Binaryen's optimiser once more over the linked program (emcc's own pass runs per link step): smaller and
# faster code, the same imports and exports.
set(PROGRAM_WASM ${CMAKE_BINARY_DIR}/wordlark.opt.wasm)
add_custom_command(OUTPUT ${PROGRAM_WASM}
  COMMAND ${WASM_OPT} -O3 $<TARGET_FILE_DIR:wordlark>/wordlark.wasm -o ${PROGRAM_WASM}
  DEPENDS wordlark
  COMMENT "Optimising wordlark.wasm"
  VERBATIM)

# The program under names with its contents' hash, which the service lets browsers keep for good; the
# page (its template with the script's name written in) and the manifest.
set(PROGRAM_LIST ${WEB_STAMPS}/program.list)
add_custom_command(OUTPUT ${PROGRAM_LIST} ${OUT}/index.html
  COMMAND ${PY} ${WEB_TOOLS}/program.py ${OUT} ${PROGRAM_WASM} $<TARGET_FILE:wordlark>
          ${WEB_ROOT}/src/app/web/index.html ${PROGRAM_LIST}
  DEPENDS ${PROGRAM_WASM} wordlark ${WEB_ROOT}/src/app/web/index.html ${WEB_TOOLS}/program.py
  COMMENT "Naming the program by its contents"
  VERBATIM)
add_custom_command(OUTPUT ${OUT}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ROOT}/src/app/web/manifest.webmanifest ${OUT}
  DEPENDS ${WEB_ROOT}/src/app/web/manifest.webmanifest
  VERBATIM)
set(SITE_PROGRAM ${PROGRAM_LIST})

# The resource folder as the app reads it; files gone from it go from the page too. The folder's list
# is a file of its own, rewritten only when a file comes or goes, so that a removed file makes the copy
# again as an added or changed one does.
file(GLOB_RECURSE WEB_ASSETS CONFIGURE_DEPENDS ${WEB_ROOT}/assets/*)
list(SORT WEB_ASSETS)
string(REPLACE ";" "\n" web_asset_list "${WEB_ASSETS}")
file(CONFIGURE OUTPUT ${WEB_STAMPS}/assets.list CONTENT "${web_asset_list}\n" @ONLY)
# The face's subset holds every character of the program's texts, so those are read too.
file(GLOB_RECURSE WEB_TEXTS CONFIGURE_DEPENDS
  ${WEB_ROOT}/src/*.cpp ${WEB_ROOT}/src/*.h ${WEB_ROOT}/src/*.json ${WEB_ROOT}/src/*.txt)
# The Latin face as the subset the interface and the content use, the whole face beside it for the rest
# (pyftsubset's note on a table it keeps whole is left out).
add_custom_command(OUTPUT ${WEB_STAMPS}/assets.stamp
  COMMAND rm -rf ${OUT}/assets.new
  COMMAND cp -r ${WEB_ROOT}/assets ${OUT}/assets.new
  COMMAND bash -c "set -o pipefail; \"$0\" \"$@\" 2> >(grep -v 'Silt NOT subset' >&2)"
          ${SYSTEM_PY} ${WEB_TOOLS}/subset_face.py ${OUT}/assets.new fonts/regular.ttf ${WEB_ROOT}/src
  COMMAND rm -rf ${OUT}/assets
  COMMAND mv ${OUT}/assets.new ${OUT}/assets
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAMPS}/assets.stamp
  DEPENDS ${WEB_STAMPS}/assets.list ${WEB_ASSETS} ${WEB_TEXTS} ${WEB_TOOLS}/subset_face.py
  COMMENT "Copying the resource folder and subsetting its face"
  VERBATIM)

# The folder's index: every file with its size, and the build's hash.
add_custom_command(OUTPUT ${OUT}/resources.json
  COMMAND bash -c "cd \"$1\" && exec \"$0\" \"$2\" assets index.html $(cat \"$3\") > resources.json.tmp"
          ${PY} ${OUT} ${WEB_TOOLS}/manifest.py ${PROGRAM_LIST}
  COMMAND mv ${OUT}/resources.json.tmp ${OUT}/resources.json
  DEPENDS ${WEB_STAMPS}/assets.stamp ${OUT}/index.html ${SITE_PROGRAM} ${WEB_TOOLS}/manifest.py
  COMMENT "Indexing the resource folder"
  VERBATIM)

# Home-screen icons from our artwork.
set(WEB_ICON_ART ${WEB_ROOT}/assets/images/animals/owl@4x.png)
add_custom_command(OUTPUT ${WEB_STAMPS}/icons.stamp
  COMMAND ${PY} ${WEB_TOOLS}/icons.py ${WEB_ROOT}/assets ${OUT}/icons
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAMPS}/icons.stamp
  DEPENDS ${WEB_ICON_ART} ${WEB_TOOLS}/icons.py
  COMMENT "Drawing the home-screen icons"
  VERBATIM)

# The service worker with the hash of everything above (last, so the hash covers every file).
add_custom_command(OUTPUT ${OUT}/sw.js
  COMMAND ${PY} ${WEB_TOOLS}/offline.py ${OUT} ${WEB_ROOT}/src/app/web/sw.js
  DEPENDS ${OUT}/resources.json ${WEB_STAMPS}/assets.stamp ${WEB_STAMPS}/icons.stamp ${OUT}/index.html
          ${OUT}/manifest.webmanifest ${SITE_PROGRAM} ${WEB_ROOT}/src/app/web/sw.js ${WEB_TOOLS}/offline.py
  COMMENT "Writing the service worker"
  VERBATIM)

# Compressed copies beside the compressible files, for the service to send to browsers that take them.
add_custom_command(OUTPUT ${WEB_STAMPS}/compress.stamp
  COMMAND ${PY} ${WEB_TOOLS}/compress.py ${OUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAMPS}/compress.stamp
  DEPENDS ${OUT}/sw.js ${OUT}/resources.json ${WEB_STAMPS}/assets.stamp ${WEB_STAMPS}/icons.stamp
          ${OUT}/index.html ${OUT}/manifest.webmanifest ${SITE_PROGRAM} ${WEB_TOOLS}/compress.py
  COMMENT "Compressing the page's files"
  VERBATIM)

add_custom_target(page ALL DEPENDS ${WEB_STAMPS}/compress.stamp)
