/*
 * Bakes two faces into one single-channel atlas with stb_truetype, then measures and lays out text
 * from the glyph tables. load() takes the atlas from the kept file when its key matches, else
 * bakes it and writes that file; when the regular face is unusable it leaves a one-pixel atlas and
 * made-up metrics, so measuring and layout still work. The tables are in bake pixels and are
 * scaled by size / kBakeSize on each call. layout() takes its widths from advance(), so line
 * breaks and pen positions agree. The pixels can be dropped and restored under one mutex while the
 * tables stay.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"
#include "engine/ui/FontCache.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace engine {

using namespace font_glyphs;

namespace {

// Opened at the end so that tellg() gives the size. An empty file or a short read counts as a
// failure, so a caller that gets true has at least one byte.
bool read_file(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // In one read: byte by byte, reading the two faces took about as long as baking them.
    const std::streamoff size = in.tellg();
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), size);
    if (!in) out.clear();
    return !out.empty();
}

// Guards dropping and restoring the atlas pixels of the fonts shared between renderers.
std::mutex& pixels_mutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// --- baking -------------------------------------------------------------------------------------

Font::Font() { use_fallback_metrics(); }

void Font::use_fallback_metrics() {
    pixels_.assign(1, 0);
    width_ = height_ = 1;
    for (Face& f : faces_) {
        f = Face{};
        f.ascent = 0.8f * kBakeSize;
        f.descent = -0.2f * kBakeSize;
        f.line_gap = 0.05f * kBakeSize;
    }
}

// The version goes up on every way out, failure included, because the pixels and tables are
// replaced each time.
bool Font::load(const std::string& regular_path, const std::string& bold_path) {
    pixels_released_ = false;
    regular_path_ = regular_path;
    bold_path_ = bold_path;
    const std::string cache = font_cache::file();
    // An empty key (no cache file set, or a font file that cannot be examined) turns off both the
    // reading here and the writing at the end.
    const std::string key = cache.empty() ? std::string() : font_cache::atlas_key(regular_path, bold_path);
    if (!key.empty() && read_cache(cache, key)) {
        loaded_ = true;
        ++version_;
        return true;
    }
    std::array<std::vector<unsigned char>, 2> data;
    if (!read_file(regular_path, data[0])) {
        Log::errorf("font \"{}\" cannot be read; texts are drawn as boxes", regular_path);
        loaded_ = false;
        use_fallback_metrics();
        ++version_;
        return false;
    }
    if (!read_file(bold_path, data[1])) {
        Log::warningf("font \"{}\" cannot be read; bold texts use the regular face", bold_path);
        data[1] = data[0];
    }
    std::array<stbtt_fontinfo, 2> info{};
    for (int f = 0; f < 2; ++f) {
        const int offset = stbtt_GetFontOffsetForIndex(data[f].data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info[f], data[f].data(), offset)) {
            if (f == 0) {
                Log::errorf("font \"{}\" is not a usable TrueType file; texts are drawn as boxes", regular_path);
                loaded_ = false;
                use_fallback_metrics();
                ++version_;
                return false;
            }
            data[1] = data[0];
            // stbtt_fontinfo points into the font bytes and does not copy them: info[1] now reads
            // data[0], which lives to the end of this function.
            info[1] = info[0];
        }
    }

    std::array<std::array<stbtt_packedchar, kLatinCount>, 2> latin{};
    std::array<std::array<stbtt_packedchar, kExtraCount>, 2> extra{};
    int extra_points[kExtraCount];
    std::copy(std::begin(kExtraCodepoints), std::end(kExtraCodepoints), extra_points);

    // Grow the atlas until both faces fit.
    const glm::ivec2 sizes[] = {{1024, 1024}, {2048, 1024}, {2048, 2048}, {4096, 2048}};
    bool packed = false;
    for (const glm::ivec2& size : sizes) {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y), 0);
        stbtt_pack_context ctx;
        // Stride 0 means rows without gaps, which the cropping below relies on; the padding of 1
        // keeps neighbouring glyphs from bleeding into each other when the atlas is sampled
        // scaled.
        if (!stbtt_PackBegin(&ctx, pixels.data(), size.x, size.y, 0, 1, nullptr)) continue;
        stbtt_PackSetOversampling(&ctx, 1, 1);
        bool ok = true;
        for (int f = 0; f < 2 && ok; ++f) {
            // Printable ASCII and the printable half of Latin-1: the control codes between them
            // have no glyphs (they draw as "?"), so nothing of them is baked.
            stbtt_pack_range ranges[3]{};
            ranges[0].font_size = STBTT_POINT_SIZE(kBakeSize);  // size = em, as editors size fonts
            ranges[0].first_unicode_codepoint_in_range = kLatinFirst;
            ranges[0].num_chars = kAsciiEnd - kLatinFirst;
            ranges[0].chardata_for_range = latin[f].data();
            ranges[1].font_size = STBTT_POINT_SIZE(kBakeSize);
            ranges[1].first_unicode_codepoint_in_range = kLatin1First;
            ranges[1].num_chars = 256 - kLatin1First;
            // Offset so that a code c is at index c - kLatinFirst in both ranges; the slots of the
            // control codes between them stay zero.
            ranges[1].chardata_for_range = latin[f].data() + (kLatin1First - kLatinFirst);
            ranges[2].font_size = STBTT_POINT_SIZE(kBakeSize);
            ranges[2].array_of_unicode_codepoints = extra_points;
            ranges[2].num_chars = kExtraCount;
            ranges[2].chardata_for_range = extra[f].data();
            // Both faces go through one pack context, so they share the atlas; 0 means that some
            // glyph found no room, and the next larger size is tried.
            ok = stbtt_PackFontRanges(&ctx, data[f].data(), 0, ranges, 3) != 0;
        }
        stbtt_PackEnd(&ctx);
        if (ok) {
            // The atlas ends below its lowest glyph: the rows under it would stay blank, in
            // memory and in the texture.
            int used = 1;
            for (int f = 0; f < 2; ++f) {
                for (const stbtt_packedchar& p : latin[f]) used = std::max(used, static_cast<int>(p.y1) + 1);
                for (const stbtt_packedchar& p : extra[f]) used = std::max(used, static_cast<int>(p.y1) + 1);
            }
            width_ = size.x;
            // Rounded up to a multiple of 4 rows: 701 becomes 704, 704 stays. Rows lie one after
            // another at the full width, so cutting the end of the buffer removes only the lowest
            // ones.
            height_ = std::min(size.y, (used + 3) / 4 * 4);
            pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
            pixels.shrink_to_fit();
            pixels_ = std::move(pixels);
            packed = true;
            break;
        }
    }
    if (!packed) {
        Log::errorf("font \"{}\" does not fit an atlas; texts are drawn as boxes", regular_path);
        loaded_ = false;
        use_fallback_metrics();
        ++version_;
        return false;
    }

    // Taken after the crop, since texture places are fractions of the final height: row 352 of 704
    // is 0.5.
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    auto to_glyph = [&](const stbtt_fontinfo& fi, int codepoint, const stbtt_packedchar& p) {
        Glyph g;
        g.uv = {p.x0 / w, p.y0 / h, p.x1 / w, p.y1 / h};
        g.offset = {p.xoff, p.yoff};
        g.size = {p.xoff2 - p.xoff, p.yoff2 - p.yoff};
        g.advance = p.xadvance;
        // Glyph index 0 is the font's missing-glyph shape; such a code is marked absent, and
        // advance() and layout() use '?' for it.
        g.present = stbtt_FindGlyphIndex(&fi, codepoint) != 0;
        return g;
    };
    for (int f = 0; f < 2; ++f) {
        Face& face = faces_[f];
        face = Face{};
        // The em-based scale matches STBTT_POINT_SIZE above, keeping metrics and glyphs in the
        // same unit: with 2048 units to the em it is 64 / 2048, so an ascent of 1600 units is 50
        // bake pixels.
        const float scale = stbtt_ScaleForMappingEmToPixels(&info[f], kBakeSize);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info[f], &ascent, &descent, &gap);
        face.ascent = static_cast<float>(ascent) * scale;
        face.descent = static_cast<float>(descent) * scale;
        face.line_gap = static_cast<float>(gap) * scale;
        for (int i = 0; i < kLatinCount; ++i) {
            const int c = kLatinFirst + i;
            if (c >= kAsciiEnd && c < kLatin1First) continue;  // control codes: not baked, drawn as "?"
            face.latin[static_cast<std::size_t>(c)] = to_glyph(info[f], c, latin[f][static_cast<std::size_t>(i)]);
        }
        for (int i = 0; i < kExtraCount; ++i)
            face.extra[static_cast<char32_t>(kExtraCodepoints[i])] =
                to_glyph(info[f], kExtraCodepoints[i], extra[f][static_cast<std::size_t>(i)]);
    }
    loaded_ = true;
    ++version_;
    if (!key.empty()) write_cache(cache, key);
    return true;
}

void Font::release_atlas_pixels() {
    std::lock_guard lock(pixels_mutex());
    if (!loaded_ || pixels_released_) return;  // the fallback atlas is one byte: nothing to gain
    pixels_released_ = true;
    // clear() would keep the capacity; swapping with an empty vector gives the memory back.
    std::vector<unsigned char>().swap(pixels_);
}

const std::vector<unsigned char>& Font::atlas_pixels() const {
    std::lock_guard lock(pixels_mutex());
    if (!pixels_released_) return pixels_;
    // The same files give the same atlas: read back from the kept file, or baked afresh.
    Font again;
    // A second Font does the loading, so this one's tables and version are untouched; load() does
    // not take pixels_mutex(), so calling it under the lock cannot deadlock.
    const bool same = again.load(regular_path_, bold_path_) && again.width_ == width_ && again.height_ == height_;
    if (same) {
        pixels_ = std::move(again.pixels_);
    } else {
        Log::warningf("font \"{}\" changed since it was baked; its texts are drawn blank", regular_path_);
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    }
    pixels_released_ = false;
    return pixels_;
}

std::shared_ptr<Font> Font::shared_default() {
    static std::mutex mutex;
    static std::shared_ptr<Font> font;
    // Held through the bake, so a second thread waits for the finished font. A failed load is kept
    // too and not tried again.
    std::lock_guard lock(mutex);
    if (!font) {
        font = std::make_shared<Font>();
        font->load(kRegularPath, kBoldPath);
    }
    return font;
}

// --- measuring ----------------------------------------------------------------------------------

const Font::Glyph* Font::glyph(char32_t c, bool bold) const {
    const Face& f = face(bold);
    // Codes below 256 give an entry even when it is not present; others give null when they were
    // not baked. Callers have to check both.
    if (c < 256) return &f.latin[c];
    auto it = f.extra.find(c);
    return it == f.extra.end() ? nullptr : &it->second;
}

float Font::advance(char32_t c, float size, bool bold) const {
    const float k = size / kBakeSize;
    if (!loaded_) return c == '\n' ? 0.0f : 0.6f * size;
    const Glyph* g = glyph(c, bold);
    if (!g || (!g->present && c >= kLatinFirst)) g = glyph('?', bold);
    // A newline also comes out as wide as a space here, so text_width() and layout() break on it
    // before its width counts.
    if (c < kLatinFirst) g = glyph(' ', bold);  // tabs and other controls read as spaces
    return g->advance * k;
}

float Font::line_height(float size, bool bold) const {
    const Face& f = face(bold);
    return (f.ascent - f.descent + f.line_gap) * size / kBakeSize;
}

float Font::ascent(float size, bool bold) const { return face(bold).ascent * size / kBakeSize; }

float Font::text_width(std::string_view utf8, float size, bool bold) const {
    float widest = 0.0f, x = 0.0f;
    for (char32_t c : decode_utf8(utf8)) {
        if (c == '\n') {
            widest = std::max(widest, x);
            x = 0.0f;
            continue;
        }
        x += advance(c, size, bold);
    }
    return std::max(widest, x);
}

// --- layout -------------------------------------------------------------------------------------

TextLayout Font::layout(const std::vector<TextRun>& runs, const LayoutOptions& o) const {
    // Four passes: flatten the runs to characters, cut them into lines, measure the lines, place
    // the glyphs. `style` points into `runs`, which has to stay unchanged through all of them.
    struct Ch {
        char32_t c;
        const TextStyle* style;
        float advance;
    };
    std::vector<Ch> chars;
    for (const TextRun& r : runs) {
        const std::size_t room = kMaxLayoutChars - chars.size();
        if (room == 0) break;
        // A code point is at most four bytes: decode no more of a long run than can be laid out.
        const std::u32string decoded = decode_utf8(std::string_view(r.text).substr(0, room * 4));
        for (std::size_t i = 0; i < decoded.size() && i < room; ++i)
            chars.push_back({decoded[i], &r.style, advance(decoded[i], r.style.size, r.style.bold)});
    }

    struct Line {
        std::size_t begin, end;  // chars [begin, end)
        const TextStyle* empty_style;
    };
    std::vector<Line> lines;
    const bool wrap = o.wrap && o.box.x > 0.0f;
    std::size_t start = 0;
    std::size_t last_space = std::string::npos;
    float x = 0.0f;
    const TextStyle* last_style = runs.empty() ? nullptr : &runs.front().style;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const Ch& ch = chars[i];
        last_style = ch.style;
        if (ch.c == '\n') {
            lines.push_back({start, i, ch.style});
            start = i + 1;
            x = 0.0f;
            last_space = std::string::npos;
            continue;
        }
        // Spaces never cause a break, they hang over the edge. i > start leaves at least one
        // character on a line even in a box narrower than it, and the 1e-3 keeps a text as wide as
        // the box from wrapping through rounding.
        if (wrap && ch.c != ' ' && i > start && x + ch.advance > o.box.x + 1e-3f) {
            if (last_space != std::string::npos) {
                // Break at the last space, which goes to neither line. With 10 a character and a
                // box of 50, "aa bbb" overflows at index 5: the line is [0, 2), start becomes 3
                // and x is summed again over "bb" to 20.
                lines.push_back({start, last_space, ch.style});
                start = last_space + 1;
            } else {
                lines.push_back({start, i, ch.style});
                start = i;
            }
            last_space = std::string::npos;
            x = 0.0f;
            for (std::size_t k = start; k < i; ++k) x += chars[k].advance;
        }
        if (ch.c == ' ') last_space = i;
        x += ch.advance;
    }
    // The rest, also when empty: "a\n" gives two lines. Without any characters there are no lines
    // and the size is 0.
    if (start < chars.size() || !lines.empty() || !chars.empty()) lines.push_back({start, chars.size(), last_style});

    // Line boxes.
    struct Metrics {
        float width, height, ascent;
    };
    std::vector<Metrics> metrics;
    float total_height = 0.0f, widest = 0.0f;
    for (const Line& line : lines) {
        Metrics m{0.0f, 0.0f, 0.0f};
        // Trailing spaces do not count in the width, so centred and right-aligned lines sit by
        // their visible part.
        std::size_t visible_end = line.end;
        while (visible_end > line.begin && chars[visible_end - 1].c == ' ') --visible_end;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            const TextStyle& s = *chars[k].style;
            m.height = std::max(m.height, line_height(s.size, s.bold));
            m.ascent = std::max(m.ascent, ascent(s.size, s.bold));
            if (k < visible_end) m.width += chars[k].advance;
        }
        if (line.begin == line.end && line.empty_style) {
            m.height = line_height(line.empty_style->size, line.empty_style->bold);
            m.ascent = ascent(line.empty_style->size, line.empty_style->bold);
        }
        // The ascent is not scaled, so added spacing goes below the line's text.
        m.height *= o.line_spacing;
        total_height += m.height;
        widest = std::max(widest, m.width);
        metrics.push_back(m);
    }

    TextLayout out;
    out.size = {widest, total_height};
    out.lines = static_cast<int>(lines.size());
    const int row = std::clamp(o.alignment, 0, 8) / 3;
    const int col = std::clamp(o.alignment, 0, 8) % 3;
    // Text taller than the box gives a negative y: it sticks out evenly when centred and at the
    // top when aligned low.
    float y = row == 0 ? 0.0f : row == 1 ? (o.box.y - total_height) * 0.5f : o.box.y - total_height;
    out.glyphs.reserve(chars.size());
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const Metrics& m = metrics[li];
        float pen = col == 0 ? 0.0f : col == 1 ? (o.box.x - m.width) * 0.5f : o.box.x - m.width;
        const float baseline = y + m.ascent;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            const Ch& ch = chars[k];
            const TextStyle& s = *ch.style;
            if (ch.c != ' ' && ch.c >= kLatinFirst) {
                if (loaded_) {
                    const Glyph* g = glyph(ch.c, s.bold);
                    if (!g || !g->present) g = glyph('?', s.bold);
                    const float kk = s.size / kBakeSize;
                    if (g->size.x > 0.0f && g->size.y > 0.0f)
                        out.glyphs.push_back({{pen + g->offset.x * kk, baseline + g->offset.y * kk, g->size.x * kk, g->size.y * kk},
                                              g->uv, s.color, 1});
                } else {
                    // At size 20 a box 10 wide starts 1 into an advance of 12, leaving gaps
                    // between boxes; texture 0 needs no atlas.
                    out.glyphs.push_back({{pen + 0.05f * s.size, baseline - 0.7f * s.size, 0.5f * s.size, 0.7f * s.size},
                                          glm::vec4(0.0f), s.color, 0});
                }
            }
            pen += ch.advance;
        }
        y += m.height;
    }
    return out;
}

}  // namespace engine
