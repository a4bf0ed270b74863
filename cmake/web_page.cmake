# The page: build-web/play/tenfold.html with its script, WebAssembly, thread worker and the
# packed assets and settings. The program is the same game as the desktop's on the browser's
# backends (src/app/web_main.cpp).
# The workers: one for each thread the game starts (three that rasterise sprites, one that makes
# the sounds), made as the page opens and loaded while the game starts, not waited for (a page
# that waits for them shows nothing for a third of a second per worker, one after the other).
# A thread whose worker is still loading starts between frames once it has loaded: the game
# never holds a frame for a thread it has just started (the renderer draws a sprite itself
# when no worker has begun it; the clip table waits across frames).
set(web_thread_pool -sPTHREAD_POOL_SIZE=4 -sPTHREAD_POOL_DELAY_LOAD=1)
# The page to look into a crash with (make web-debug, into build-web-debug/): a trap's stack
# names the game's functions, and the runtime checks its own use of memory and threads.
option(TENFOLD_WEB_DEBUG "Build the page with function names and the runtime's checks" OFF)
set(web_debug_options)
if(TENFOLD_WEB_DEBUG)
    set(web_debug_options --profiling-funcs -sASSERTIONS=2)
endif()
add_executable(tenfold src/app/web_main.cpp)
target_link_libraries(tenfold PRIVATE tenfold_app tenfold_web tenfold_sdl tenfold_sdl_audio
                                      tenfold_headless tenfold_sqlite)
set(page_shell ${CMAKE_SOURCE_DIR}/src/platform/web/shell.html)
# The face for the letters the main font lacks (Cyrillic above all): a page has no system fonts,
# so the one the desktop finds installed goes into the page's files (the renderer reads it at
# /fallback-fonts/). From Debian's fonts-dejavu-core, which make web installs.
set(TENFOLD_WEB_FALLBACK_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE FILEPATH
    "The fallback font packed into the page")
if(NOT EXISTS "${TENFOLD_WEB_FALLBACK_FONT}")
    message(FATAL_ERROR "No fallback font at ${TENFOLD_WEB_FALLBACK_FONT}: install fonts-dejavu-core (make web does)")
endif()
find_program(TENFOLD_GZIP gzip REQUIRED)
set(audio_functions ${CMAKE_BINARY_DIR}/audio-functions.json)
file(WRITE ${audio_functions} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(tenfold PRIVATE
    # The page's own animation frames drive the game (no ASYNCIFY: it would grow the
    # WebAssembly by about two thirds); workers for the sprites and sounds.
    ${web_thread_pool}
    ${web_debug_options}
    # Memory grows as a scene's pictures need it; the JavaScript side's slower reads of grown
    # memory (with threads) touch only the browser's calls, not the game.
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -Wno-pthreads-mem-growth
    -sFETCH=1 -lidbfs.js
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    # SDL's audio needs these (Debian's emscripten leaves them out otherwise); from a file, as
    # their names start with "$".
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${audio_functions}"
    # Debian's HTML minifier fails on the page.
    -sMINIFY_HTML=0
    "SHELL:--shell-file ${page_shell}"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config/settings.json@/config/settings.json"
    "SHELL:--preload-file ${TENFOLD_WEB_FALLBACK_FONT}@/fallback-fonts/DejaVuSans-Bold.ttf")
# The services send the two large files as these gzip copies to browsers that take them (text
# files they compress themselves); -n: the same build gives the same bytes.
add_custom_command(TARGET tenfold POST_BUILD
    COMMAND ${TENFOLD_GZIP} -9 -n -k -f tenfold.wasm tenfold.data
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/play
    VERBATIM)
set_target_properties(tenfold PROPERTIES SUFFIX ".html"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/play
                      LINK_DEPENDS "${page_shell}")

# The bare page the game's first frame is measured against (tests/web/bench.mjs):
# build-web/play/baseline.html, linked with the game's SDL library, threads, worker pool, memory
# and shell, so that the difference between the two pages is the game's own.
add_executable(tenfold_web_baseline ${CMAKE_SOURCE_DIR}/bench/web_baseline.cpp)
target_link_libraries(tenfold_web_baseline PRIVATE "${web_lib}/libSDL2.a")
target_include_directories(tenfold_web_baseline PRIVATE "${web_include}/SDL2")
target_link_options(tenfold_web_baseline PRIVATE
    ${web_thread_pool}
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -Wno-pthreads-mem-growth
    -sMINIFY_HTML=0
    "SHELL:--shell-file ${page_shell}")
set_target_properties(tenfold_web_baseline PROPERTIES OUTPUT_NAME baseline SUFFIX ".html"
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/play
                      LINK_DEPENDS "${page_shell}")

# The page a payment window of another site comes back to, beside the game's page; its one line
# in every language the game ships, from the game's texts.
set(return_texts_file ${CMAKE_SOURCE_DIR}/assets/texts_ui.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${return_texts_file}
             ${CMAKE_SOURCE_DIR}/src/platform/web/pay_return.html.in)
file(READ ${return_texts_file} ui_texts)
set(TENFOLD_RETURN_TEXTS "{}")
string(JSON languages LENGTH "${ui_texts}")
math(EXPR last "${languages} - 1")
foreach(i RANGE ${last})
    string(JSON code MEMBER "${ui_texts}" ${i})
    string(JSON line ERROR_VARIABLE missing GET "${ui_texts}" ${code} payReturnDone)
    if(missing)
        continue()
    endif()
    string(REPLACE "\\" "\\\\" line "${line}")
    string(REPLACE "\"" "\\\"" line "${line}")
    string(REPLACE "<" "\\u003c" line "${line}")
    string(JSON TENFOLD_RETURN_TEXTS SET "${TENFOLD_RETURN_TEXTS}" ${code} "\"${line}\"")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/pay_return.html.in
               ${CMAKE_BINARY_DIR}/play/pay_return.html @ONLY)

# The browser tests' own pages (build-web/test-pages/, never among the page's files): the HTTP
# client over the browser's fetch, with requests given up while the browser runs them
# (tests/web/fetch_test.mjs).
add_executable(tenfold_fetch_abort_page ${CMAKE_SOURCE_DIR}/tests/web/pages/fetch_abort_page.cpp)
target_link_libraries(tenfold_fetch_abort_page PRIVATE tenfold_web)
target_link_options(tenfold_fetch_abort_page PRIVATE
    -sPTHREAD_POOL_SIZE=1 -sALLOW_MEMORY_GROWTH=1 -Wno-pthreads-mem-growth -sFETCH=1
    -sMINIFY_HTML=0)
set_target_properties(tenfold_fetch_abort_page PROPERTIES OUTPUT_NAME fetch_abort_page
                      SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-pages)
