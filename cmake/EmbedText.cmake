# Writes text files into a C++ source and header as null-terminated char arrays, one per file,
# named after the file with every character that is not a letter or digit turned into '_'
# ("lit.frag.glsl" -> lit_frag). Run as a build step:
#   cmake -DOUT_SOURCE=... -DOUT_HEADER=... -DINCLUDE=... -DNAMESPACE=... -DFILES="a;b" -P EmbedText.cmake
foreach(var OUT_SOURCE OUT_HEADER INCLUDE NAMESPACE FILES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedText.cmake: ${var} is not set")
  endif()
endforeach()
string(REPLACE "," ";" FILES "${FILES}")

set(header "#pragma once\n// Generated at build time from the files named below; edit those, not this.\n")
string(APPEND header "namespace ${NAMESPACE} {\n")
set(source "// Generated at build time; edit the embedded files instead.\n#include \"${INCLUDE}\"\n\n")
string(APPEND source "namespace ${NAMESPACE} {\n")
foreach(file ${FILES})
  get_filename_component(file_name "${file}" NAME)
  string(REGEX REPLACE "\\.glsl$" "" name "${file_name}")
  string(MAKE_C_IDENTIFIER "${name}" name)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND header "// ${file_name}\nextern const char ${name}[];\n")
  string(APPEND source "const char ${name}[] = {${bytes}'\\0'};\n")
endforeach()
string(APPEND header "}  // namespace ${NAMESPACE}\n")
string(APPEND source "}  // namespace ${NAMESPACE}\n")

file(WRITE "${OUT_HEADER}" "${header}")
file(WRITE "${OUT_SOURCE}" "${source}")
