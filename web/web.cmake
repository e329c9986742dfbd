# The browser build (emscripten, the `web` preset): the targets the native build finds on the
# system, made from what tools/web/deps.sh built into CATWALK_WEB_PREFIX and from Debian's header
# packages, each header folder on its own (never /usr/include as a whole: its C library headers
# are the machine's, not the browser's).
set(CATWALK_WEB_PREFIX "" CACHE PATH "Where tools/web/deps.sh installed the WebAssembly libraries")
if(NOT EXISTS "${CATWALK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "CATWALK_WEB_PREFIX (${CATWALK_WEB_PREFIX}) holds no WebAssembly SDL2: "
                      "build with tools/web/build.sh, which builds the libraries first")
endif()

# Header-only packages, each through a folder of its own links.
set(CATWALK_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${CATWALK_WEB_HEADERS})
foreach(entry nlohmann tiny_gltf.h stb)
  if(NOT EXISTS ${CATWALK_WEB_HEADERS}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${CATWALK_WEB_HEADERS}/${entry} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CATWALK_WEB_HEADERS})

# No threads in the page: every worker queue is drained from the frame callback.
add_library(Threads::Threads INTERFACE IMPORTED)

# The libraries of the prefix, linked by their paths so that emscripten's own ports are never
# asked for.
set(prefix ${CATWALK_WEB_PREFIX})
set(ZLIB_LIBRARY ${prefix}/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR ${prefix}/include CACHE PATH "")
find_package(ZLIB REQUIRED)
add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION ${prefix}/lib/libSDL2.a
  INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include;${prefix}/include/SDL2")
add_library(catwalk_web_freetype STATIC IMPORTED)
set_target_properties(catwalk_web_freetype PROPERTIES
  IMPORTED_LOCATION ${prefix}/lib/libfreetype.a INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
add_library(SDL2_ttf::SDL2_ttf STATIC IMPORTED)
set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES IMPORTED_LOCATION ${prefix}/lib/libSDL2_ttf.a
  INTERFACE_LINK_LIBRARIES "SDL2::SDL2;catwalk_web_freetype")
add_library(SDL2_mixer::SDL2_mixer STATIC IMPORTED)
set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES
  IMPORTED_LOCATION ${prefix}/lib/libSDL2_mixer.a INTERFACE_LINK_LIBRARIES SDL2::SDL2)
# GL is the browser's WebGL 2 (GLES3/gl3.h); the page has no D-Bus, and HTTP is the browser's
# fetch (sdk/http), so these stand for nothing.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
add_library(PkgConfig::DBUS INTERFACE IMPORTED)
add_library(CURL::libcurl INTERFACE IMPORTED)
add_library(OpenSSL::Crypto INTERFACE IMPORTED)

# C++20 on emscripten 3.1.6's libc++: <coroutine> from web/include, symmetric transfer through
# tail calls. Exceptions are emscripten's JavaScript ones: WebAssembly's own would run every
# destructor on the way out of main when the browser's frame loop takes over (the game's
# session lives in main's frames), where these leave them be.
add_compile_options(-fexceptions -mtail-call)
# clang's word on class/struct mismatches in declarations (the native compiler has none) and
# on the experimental coroutine names, which are all this libc++ has.
target_compile_options(catwalk_warnings INTERFACE -Wno-mismatched-tags
                                                  -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/include)
