# The browser build's libraries (scripts/web.sh builds them into TENFOLD_WEB_LIBS from Debian's
# sources): imported targets under the names the desktop's packages give, so every layer links
# as it does on the desktop.
set(TENFOLD_WEB_LIBS "" CACHE PATH "The WebAssembly libraries (scripts/web.sh)")
if(NOT EXISTS "${TENFOLD_WEB_LIBS}/lib/libSDL2.a")
    message(FATAL_ERROR "No WebAssembly libraries in '${TENFOLD_WEB_LIBS}': build with make web")
endif()
set(web_lib ${TENFOLD_WEB_LIBS}/lib)
set(web_include ${TENFOLD_WEB_LIBS}/include)

# Threads everywhere: the renderer rasterises sprites on workers and the sounds are made on one.
add_compile_options(-pthread)
add_link_options(-pthread)
# libc++ 13 has its coroutines under std::experimental; the shim maps them into std, and clang
# is told that the experimental ones are meant.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-include)
add_compile_options(-Wno-deprecated-experimental-coroutine)

function(tenfold_web_library name)
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGV2}"
                                             INTERFACE_LINK_LIBRARIES "${ARGV1}")
endfunction()
tenfold_web_library(ZLIB::ZLIB "${web_lib}/libz.a" "${web_include}")
tenfold_web_library(PkgConfig::SDL2
    "${web_lib}/libSDL2_image.a;${web_lib}/libSDL2_ttf.a;${web_lib}/libfreetype.a;${web_lib}/libSDL2.a;${web_lib}/libz.a"
    "${web_include}/SDL2;${web_include}")
tenfold_web_library(PkgConfig::SDL2_MIXER "${web_lib}/libSDL2_mixer.a;${web_lib}/libSDL2.a"
    "${web_include}/SDL2;${web_include}")
tenfold_web_library(PkgConfig::SQLITE3 "${web_lib}/libsqlite3.a" "${web_include}")
tenfold_web_library(OpenSSL::Crypto "${web_lib}/libcrypto.a" "${web_include}")
# nlohmann-json is headers only: Debian's, reached through a folder of its own so that no other
# system header comes with it.
set(json_root ${CMAKE_BINARY_DIR}/web-json)
if(NOT EXISTS ${json_root}/nlohmann)
    file(MAKE_DIRECTORY ${json_root})
    file(CREATE_LINK /usr/include/nlohmann ${json_root}/nlohmann SYMBOLIC)
endif()
tenfold_web_library(nlohmann_json::nlohmann_json "" "${json_root}")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
