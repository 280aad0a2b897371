# The WebAssembly build's compiler settings and libraries (configured with emcmake; `make web`).
#
# The libraries come from BARRAGE_WEB_PREFIX, built by scripts/build-web-deps.sh: Bullet,
# FreeType, HarfBuzz, FriBidi with pkg-config files, and nlohmann-json's headers (Debian's CMake
# package for it points at /usr/include, which would put the host's C headers first).
set(BARRAGE_WEB_PREFIX "${CMAKE_BINARY_DIR}/../web-prefix" CACHE PATH "the web libraries' prefix")
get_filename_component(BARRAGE_WEB_PREFIX "${BARRAGE_WEB_PREFIX}" ABSOLUTE)
if(NOT EXISTS "${BARRAGE_WEB_PREFIX}/stamp")
  message(FATAL_ERROR "no web libraries in ${BARRAGE_WEB_PREFIX}: run scripts/build-web-deps.sh (make web does)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${BARRAGE_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${BARRAGE_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BARRAGE_WEB_PREFIX}/include")

# libc++ 13 has the coroutine library under std::experimental (see platform/core/CoroutineSupport.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The elementary functions are the engine's own: never folded by the compiler from the host's libm.
foreach(f sin cos tan asin acos atan atan2 exp exp2 log log2 pow hypot sincos)
  add_compile_options(-fno-builtin-${f} -fno-builtin-${f}f)
endforeach()
# No exceptions: nothing in the game throws (content is read by a parser that reports, not throws).
add_compile_options(-fno-exceptions)
