# Libraries of the browser build, as the same imported targets the desktop build finds with
# find_package, linked by full path from the prefix scripts/setup-web.sh fills (emscripten's own
# ports would be downloaded, and they are older than Debian's).
set(QUILLORA_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Prefix of the wasm libraries")
set(_web "${QUILLORA_WEB_PREFIX}")
if(NOT EXISTS "${_web}/lib/libSDL2.a")
  message(FATAL_ERROR "no wasm libraries in ${_web}: run scripts/setup-web.sh first")
endif()

function(quillora_web_target name)
  cmake_parse_arguments(ARG "" "" "LIBS;DEFS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARG_LIBS})
    list(APPEND libs "${_web}/lib/${lib}")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_web}/include"
    INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFS}")
endfunction()

quillora_web_target(box2d::box2d LIBS libbox2d.a)
quillora_web_target(OpenSSL::Crypto LIBS libcrypto.a)
quillora_web_target(SQLite::SQLite3 LIBS libsqlite3.a)
quillora_web_target(nlohmann_json::nlohmann_json)
quillora_web_target(Threads::Threads)
# Order matters for static archives: the add-ons before SDL2 and FreeType.
quillora_web_target(PkgConfig::SDL2
  LIBS libSDL2_image.a libSDL2_ttf.a libSDL2_mixer.a libfreetype.a libSDL2.a)
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  "${_web}/include/SDL2" "${_web}/include/freetype2")
