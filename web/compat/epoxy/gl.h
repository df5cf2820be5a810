#pragma once
// The web build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, whose functions emscripten
// links directly, so nothing is loaded at run time.
#include <GLES3/gl3.h>
