#pragma once
// The font's atlas kept on disk between runs (Font::set_cache_file): what it was baked from,
// and where it is kept. Font::read_cache and Font::write_cache (FontCache.cpp) read and write
// the file itself.
#include <iterator>
#include <string>

namespace engine {

// What the atlas bakes: printable ASCII and Latin-1, and beyond Latin-1 the punctuation,
// currency and arrows that game texts use.
namespace font_glyphs {
inline constexpr int kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026,
                                    0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2713};
constexpr int kExtraCount = static_cast<int>(std::size(kExtraCodepoints));
constexpr int kLatinFirst = 32;
constexpr int kAsciiEnd = 127;     // one past "~"
constexpr int kLatin1First = 160;  // no-break space, the first printable code of Latin-1's upper half
constexpr int kLatinCount = 256 - kLatinFirst;

}  // namespace font_glyphs

namespace font_cache {
// The kept atlas's file; empty when none is set.
std::string file();
// What a kept atlas was baked from: the layout's version, the bake size, the baked code points
// and each face file's path, size and change time. Empty when a file cannot be looked at.
std::string atlas_key(const std::string& regular_path, const std::string& bold_path);
}  // namespace font_cache

}  // namespace engine
