# The game as a page: sunny-kitchen.html (from src/platform/web/shell.html), its .js, its .wasm
# and sunny-kitchen.data, the scenes, art, sounds, settings and the font packed under /data.
set(SK_WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)

# The font the desktop finds through fontconfig is looked up here once and packed.
execute_process(COMMAND fc-match -f "%{file}" "DejaVu Sans:bold"
                OUTPUT_VARIABLE SK_WEB_FONT OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT SK_WEB_FONT OR NOT EXISTS "${SK_WEB_FONT}")
  message(FATAL_ERROR "the browser build packs DejaVu Sans Bold (fonts-dejavu-core): not found")
endif()

set_target_properties(sunny-kitchen PROPERTIES SUFFIX ".html")
target_link_options(sunny-kitchen PRIVATE
  "SHELL:--shell-file ${SK_WEB_DIR}/shell.html"
  "SHELL:--pre-js ${SK_WEB_DIR}/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@${SK_WEB_DATA}/scenes"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@${SK_WEB_DATA}/assets"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config@${SK_WEB_DATA}/config"
  "SHELL:--preload-file ${SK_WEB_FONT}@${SK_WEB_DATA}/fonts/DejaVuSans-Bold.ttf"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/scenes/fixtures"
  -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']"
  # SDL's sound in the page resumes the browser's audio on the first touch through this one.
  # (the names are read from a file: their '$' would not survive make and the shell)
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${SK_WEB_DIR}/library-funcs.json"
  -sEXIT_RUNTIME=0
  # Debian's emscripten cannot call its HTML minifier; the page is small as it is.
  -sMINIFY_HTML=0)
target_compile_definitions(sk_backend PRIVATE SK_WEB_FONT="${SK_WEB_DATA}/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET sunny-kitchen APPEND PROPERTY LINK_DEPENDS
  ${SK_WEB_DIR}/shell.html ${SK_WEB_DIR}/pre.js)

# A page with emscripten's own checks and the functions' names kept, to find a fault:
#   emcmake cmake -B build/web-checks -DSK_WEB_CHECKS=ON ... (see docs/web.md)
option(SK_WEB_CHECKS "Browser build with emscripten's run-time checks" OFF)
if(SK_WEB_CHECKS)
  target_link_options(sunny-kitchen PRIVATE -sASSERTIONS=2 -sSTACK_OVERFLOW_CHECK=2 -sSAFE_HEAP=1
                      --profiling-funcs)
endif()
