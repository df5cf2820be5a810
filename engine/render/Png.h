#pragma once
// Writes 8-bit RGB or RGBA pixels, rows top first, to a PNG file.
#include <string>

namespace engine {

bool write_png(const std::string& path, int width, int height, int channels, const unsigned char* pixels);

}  // namespace engine
