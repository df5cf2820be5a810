#pragma once
// Text: a label laid out in its node's rect with the UI font. The text may carry mark-up
// (<size=N>, <b>, <color=…>; see TextMarkup.h); the raw text is kept as set. font_size is in
// reference pixels; alignment is 0..8 (upper, middle, lower rows of left, center, right);
// wrap breaks lines at the rect's width. Texts do not catch the pointer unless raycast_target.
#include "engine/ui/Font.h"
#include "engine/ui/UiElement.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {

class Text : public UiElement {
public:
    std::string text;
    float font_size = 14.0f;
    glm::vec4 color{0.196f, 0.196f, 0.196f, 1.0f};
    int alignment = UpperLeft;
    bool bold = false;
    bool wrap = true;
    float line_spacing = 1.0f;
    bool raycast = false;  // "raycast_target"

    void set_text(const std::string& t) { text = t; }
    // The text as shown: mark-up removed.
    std::string shown_text() const { return strip_markup(text); }
    // The laid-out glyphs for a box size (reference pixels), cached until something changes.
    const TextLayout& layout(const Font& font, glm::vec2 box);

    void draw(UiDrawContext& ctx, const UiBox& box) override;
    bool raycast_target() const override { return raycast; }

private:
    struct Key {
        std::string text;
        float font_size;
        glm::vec4 color;
        int alignment;
        bool bold, wrap;
        float line_spacing;
        glm::vec2 box;
        const Font* font;
        int font_version;
        bool operator==(const Key&) const = default;
    };
    Key key_{};
    bool cached_ = false;
    TextLayout layout_;
};

}  // namespace engine
