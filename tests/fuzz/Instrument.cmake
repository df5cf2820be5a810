# Fuzzing build (-DAT_FUZZ=ON, clang): every library is built with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage counters, so the harnesses in tests/fuzz
# see into the code they drive.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "AT_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()

# Clang 14 cannot add coverage counters to coroutine bodies (it fails while compiling them), so
# the files that hold coroutines are built without coverage. They stay in the harnesses, with
# the sanitizers. The list is made from the sources, so files that move keep their place in it.
file(GLOB_RECURSE at_fuzz_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/app/*.cpp)
set(at_fuzz_ignore "# Sources with coroutines: no coverage counters (made by tests/fuzz/Instrument.cmake)\n")
foreach(src ${at_fuzz_sources})
  file(STRINGS ${src} coroutine_lines REGEX "co_(await|yield|return)")
  if(coroutine_lines)
    string(APPEND at_fuzz_ignore "src:${src}\n")
  endif()
endforeach()
set(AT_FUZZ_IGNORE_LIST ${CMAKE_BINARY_DIR}/fuzz-coverage-ignore.txt)
file(WRITE ${AT_FUZZ_IGNORE_LIST} "${at_fuzz_ignore}")

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -fsanitize-coverage-ignorelist=${AT_FUZZ_IGNORE_LIST})
add_link_options(-fsanitize=address,undefined)
