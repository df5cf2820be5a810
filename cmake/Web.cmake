# The web build (scripts/web.sh): Debian's emscripten toolchain, with SDL2, Bullet, SQLite, fmt,
# GLM, nlohmann-json and stb from the prefix that scripts/web-deps.sh fills (passed as
# CMAKE_FIND_ROOT_PATH). It builds the game for the page; the desktop command line, the GL
# loader, the tests and the benchmarks are left out.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "cmake/Web.cmake is for the emscripten toolchain (use scripts/web.sh)")
endif()

set(AT_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

# WebGL 2 is OpenGL ES 3.0: the GLES render path, with GL functions linked directly.
add_compile_definitions(AT_GLES)
# Stand-ins for headers the web toolchain lacks (<coroutine> and float from_chars in libc++ 13, libepoxy).
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
# C++ exceptions (content faults, JSON errors) are caught as on the desktop.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
# FindBullet looks for these by name; the prefix holds them.
set(AT_WEB TRUE)
