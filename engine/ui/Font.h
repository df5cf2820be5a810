#pragma once
// Font: DejaVu Sans (regular and bold) baked once at a large pixel size into a single-channel
// atlas, with the measuring and line layout the UI needs (width, line height, word wrap
// within a width, nine-way alignment). Texts of any size draw from the one atlas, scaled.
// When a font file is missing one error is logged and glyphs fall back to plain boxes.
#include "engine/core/Utf8.h"  // decode_utf8 and the rest, for texts laid out here
#include "engine/ui/TextMarkup.h"

#include <glm/glm.hpp>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Nine-way text alignment: upper, middle, lower rows of left, center, right.
enum TextAlign : int {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A glyph placed by layout: rect is x, y, w, h from the top-left of the layout box (y down),
// in the same units as the text sizes.
struct LaidGlyph {
    glm::vec4 rect;
    glm::vec4 uv;
    glm::vec4 color;
    int texture;  // 1 = atlas, 0 = a plain box (no font)
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    glm::vec2 size{0.0f};  // width of the widest line, height of all lines
    int lines = 0;
};

struct LayoutOptions {
    glm::vec2 box{0.0f};  // the box to align in; with wrap, lines break at box.x
    int alignment = UpperLeft;
    bool wrap = true;
    float line_spacing = 1.0f;
};

class Font {
public:
    static constexpr float kBakeSize = 64.0f;
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    Font();
    // Bakes the two faces; false (one error logged) when the regular face cannot be used.
    // A missing bold face falls back to the regular one.
    bool load(const std::string& regular_path, const std::string& bold_path);
    bool loaded() const { return loaded_; }

    // The process-wide font baked from the DejaVu files on first use.
    static std::shared_ptr<Font> shared_default();
    // Where a baked atlas is kept between runs (empty: none). A later load of the same font
    // files reads it instead of baking again; a file that does not match is baked over.
    static void set_cache_file(const std::filesystem::path& file);

    // The atlas's pixels, width * height bytes. After release_atlas_pixels() they are read back
    // from the kept atlas file, or baked again, on the next call (identical to the first bake).
    // The reference stays valid until the next release_atlas_pixels().
    const std::vector<unsigned char>& atlas_pixels() const;
    // Drops the CPU copy of the atlas once a renderer holds it as a texture; measuring and
    // layout need no pixels. The version does not change.
    void release_atlas_pixels();
    bool atlas_pixels_resident() const { return !pixels_released_; }
    int atlas_width() const { return width_; }
    int atlas_height() const { return height_; }
    int atlas_version() const { return version_; }

    // Measures at a size in any unit (reference pixels for the UI).
    float line_height(float size, bool bold = false) const;
    float ascent(float size, bool bold = false) const;
    // Width of the widest line of plain text (no wrapping, no mark-up).
    float text_width(std::string_view utf8, float size, bool bold = false) const;
    float advance(char32_t c, float size, bool bold = false) const;

    // At most kMaxLayoutChars characters are laid out (a text longer than any screen shows is
    // cut there), so a huge text from a save file or a mod costs no more than a full screen.
    static constexpr std::size_t kMaxLayoutChars = 10000;
    TextLayout layout(const std::vector<TextRun>& runs, const LayoutOptions& options) const;

private:
    struct Glyph {
        glm::vec4 uv{0.0f};
        glm::vec2 offset{0.0f};  // top-left from the pen on the baseline, bake pixels, y down
        glm::vec2 size{0.0f};
        float advance = 0.0f;
        bool present = false;
    };
    struct Face {
        std::array<Glyph, 256> latin{};
        std::map<char32_t, Glyph> extra;
        float ascent = 0.0f, descent = 0.0f, line_gap = 0.0f;  // bake pixels
    };
    const Glyph* glyph(char32_t c, bool bold) const;
    bool read_cache(const std::string& file, const std::string& key);
    void write_cache(const std::string& file, const std::string& key) const;
    const Face& face(bool bold) const { return faces_[bold ? 1 : 0]; }
    void use_fallback_metrics();

    std::array<Face, 2> faces_{};
    mutable std::vector<unsigned char> pixels_;
    mutable bool pixels_released_ = false;
    std::string regular_path_, bold_path_;  // what load() baked, to bake the pixels again
    int width_ = 1;
    int height_ = 1;
    int version_ = 0;
    bool loaded_ = false;
};

}  // namespace engine
