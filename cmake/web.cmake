# The browser build (emcmake): the libraries come from tools/web/build_deps.sh's cache, header-only
# packages from the system's include folders (linked one by one, never /usr/include itself, which would
# hide emscripten's own C library), and the toolchain's gaps are filled here.
set(JP_WEB_PREFIX "${JP_SOURCE_ROOT}/build/web-deps/prefix" CACHE PATH "libraries built for the browser")
if(NOT EXISTS "${JP_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in ${JP_WEB_PREFIX}: run tools/deps.sh --web")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${JP_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${JP_WEB_PREFIX}")

set(JP_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${JP_WEB_INCLUDE}")
foreach(h glm nlohmann stb)
  if(NOT EXISTS "${JP_WEB_INCLUDE}/${h}")
    file(CREATE_LINK "/usr/include/${h}" "${JP_WEB_INCLUDE}/${h}" SYMBOLIC)
  endif()
endforeach()
file(GLOB stb_headers /usr/include/stb/*.h)
foreach(h ${stb_headers})
  get_filename_component(n "${h}" NAME)
  if(NOT EXISTS "${JP_WEB_INCLUDE}/${n}")
    file(CREATE_LINK "${h}" "${JP_WEB_INCLUDE}/${n}" SYMBOLIC)
  endif()
endforeach()

foreach(p SDL2 SDL2_image SDL2_ttf glm nlohmann_json)
  set(${p}_DIR "${JP_SOURCE_ROOT}/cmake/web/config" CACHE PATH "" FORCE)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${JP_WEB_INCLUDE}")
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm INTERFACE "${JP_WEB_INCLUDE}")
target_compile_definitions(glm::glm INTERFACE GLM_FORCE_PURE=1)
add_library(SDL2::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${JP_WEB_PREFIX}/lib/libSDL2.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${JP_WEB_PREFIX}/include/SDL2")
add_library(SDL2_image::SDL2_image STATIC IMPORTED GLOBAL)
set_target_properties(SDL2_image::SDL2_image PROPERTIES IMPORTED_LOCATION "${JP_WEB_PREFIX}/lib/libSDL2_image.a"
                      INTERFACE_LINK_LIBRARIES SDL2::SDL2)
add_library(jp_web_freetype STATIC IMPORTED GLOBAL)
set_target_properties(jp_web_freetype PROPERTIES IMPORTED_LOCATION "${JP_WEB_PREFIX}/lib/libfreetype.a")
add_library(SDL2_ttf::SDL2_ttf STATIC IMPORTED GLOBAL)
set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES IMPORTED_LOCATION "${JP_WEB_PREFIX}/lib/libSDL2_ttf.a"
                      INTERFACE_LINK_LIBRARIES "SDL2::SDL2;jp_web_freetype")

# pkg-config sees only the browser's libraries, plus two the browser build provides differently: the GL
# entry points come from WebGL2 (no loader), and the stb implementations are compiled here.
set(JP_WEB_PC "${CMAKE_BINARY_DIR}/web-pc")
file(WRITE "${JP_WEB_PC}/epoxy.pc" "Name: epoxy\nDescription: WebGL2 through GLES 3 headers\nVersion: 1.5.10\nCflags:\nLibs:\n")
file(WRITE "${JP_WEB_PC}/stb.pc" "Name: stb\nDescription: stb headers\nVersion: 0.0\nCflags: -I${JP_WEB_INCLUDE}\nLibs:\n")
set(ENV{PKG_CONFIG_LIBDIR} "${JP_WEB_PREFIX}/lib/pkgconfig:${JP_WEB_PC}")
set(ENV{PKG_CONFIG_PATH} "")

# Symmetric transfer between routines is a tail call in WebAssembly.
add_compile_options(-mtail-call $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-mtail-call)
include_directories(BEFORE SYSTEM "${JP_SOURCE_ROOT}/cmake/web/include")

# Link-time optimisation: the smaller download (the page's budget is 2.4 MB compressed).
add_compile_options(-flto)
add_link_options(-flto)

# JavaScript exceptions: the game catches parse errors (numbers, JSON) and must not abort on them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# jp_web_page(TARGET): links the program as a page in build/web (or JP_WEB_OUT): the page, its script, the
# .wasm and the packed scenes and assets, mounted at /game (src/app/web_main.cpp).
set(JP_WEB_OUT "${JP_SOURCE_ROOT}/build/web" CACHE PATH "where the web page is written")
function(jp_web_page target)
  set(page "${JP_SOURCE_ROOT}/src/app/web")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${JP_WEB_OUT}" SUFFIX ".js"
                        LINK_DEPENDS "${page}/page.js;${CMAKE_BINARY_DIR}/pack.stamp")
  # The page itself, its manifest, icons and service worker, finished after each link.
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','ccall']"
    # SDL's audio code names autoResumeAudioContext though the page plays its sound itself (the list is
    # in a file: its names start with a dollar, which the build tools would expand).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${JP_SOURCE_ROOT}/cmake/web/library_functions.json"
    "--pre-js=${page}/page.js"
    "--preload-file=${CMAKE_BINARY_DIR}/pack/scenes@/game/scenes"
    "--preload-file=${CMAKE_BINARY_DIR}/pack/assets@/game/assets")
  # The files the page downloads, laid out anew at every build (clips encoded once, tools/web/pack_assets.sh).
  add_custom_target(jp_web_pack
    COMMAND "${JP_SOURCE_ROOT}/tools/web/pack_assets.sh" "${JP_SOURCE_ROOT}" "${CMAKE_BINARY_DIR}/pack"
            "${CMAKE_BINARY_DIR}/ogg-cache"
    BYPRODUCTS "${CMAKE_BINARY_DIR}/pack.stamp" VERBATIM)
  add_dependencies(${target} jp_web_pack jp_fonts)
  target_sources(${target} PRIVATE "${JP_SOURCE_ROOT}/cmake/web/stb_implementations.c")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND python3 "${JP_SOURCE_ROOT}/tools/web/finish_page.py" --src "${page}" --icons "${JP_SOURCE_ROOT}/assets/icons"
            --out "${JP_WEB_OUT}" VERBATIM)
endfunction()
