# Link settings of the browser program (included for the quillora target when EMSCRIPTEN).
# content/ is packed beside the program as quillora.data and appears under /content.
target_link_options(quillora PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  --js-library "${CMAKE_SOURCE_DIR}/src/platform/web/library.js"
  "-sEXPORTED_RUNTIME_METHODS=['FS']"
  --preload-file "${CMAKE_SOURCE_DIR}/content@/content"
  --exclude-file "${CMAKE_SOURCE_DIR}/content/levels/src")
set_property(TARGET quillora APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/cmake/WebLink.cmake" "${CMAKE_SOURCE_DIR}/src/platform/web/library.js")
