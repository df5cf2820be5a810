/*
 * Turns a marked-up string into glyph quads in window pixels. Drawing asks for the layout, which
 * is rebuilt only when one of its inputs differs from the stored key, then scales and shifts each
 * glyph into the window. The layout itself stays in reference pixels, so the scale is not part of
 * the key.
 */
#include "engine/ui/Text.h"

#include "engine/core/Registry.h"

namespace engine {

const TextLayout& Text::layout(const Font& font, glm::vec2 box) {
    // The fields are public and can be written without notice, so they are compared at each call
    // instead of being marked as changed. The atlas version counts because the glyphs carry atlas
    // coordinates.
    const bool same = cached_ && key_.text == text && key_.font_size == font_size && key_.color == color &&
                      key_.alignment == alignment && key_.bold == bold && key_.wrap == wrap &&
                      key_.line_spacing == line_spacing && key_.box == box && key_.font == &font &&
                      key_.font_version == font.atlas_version();
    if (same) return layout_;
    key_ = Key{text, font_size, color, alignment, bold, wrap, line_spacing, box, &font, font.atlas_version()};
    TextStyle base;
    base.size = font_size;
    base.color = color;
    base.bold = bold;
    LayoutOptions options;
    options.box = box;
    options.alignment = alignment;
    options.wrap = wrap;
    options.line_spacing = line_spacing;
    layout_ = font.layout(parse_markup(text, base), options);
    cached_ = true;
    // The reference points at the member, so a later call with other inputs overwrites what it
    // shows.
    return layout_;
}

void Text::draw(UiDrawContext& ctx, const UiBox& box) {
    if (text.empty()) return;
    const TextLayout& l = layout(ctx.font, box.size());
    // Layout rects run down from the box's top edge.
    const float left = box.min.x * ctx.scale;
    // The box has y up and the window y down: with height 720, scale 1 and box.max.y 700, the top
    // is 20.
    const float top = ctx.window_height - box.max.y * ctx.scale;
    for (const LaidGlyph& g : l.glyphs) {
        if (g.color.a <= 0.0f) continue;
        ctx.out.quads.push_back({{left + g.rect.x * ctx.scale, top + g.rect.y * ctx.scale, g.rect.z * ctx.scale,
                                  g.rect.w * ctx.scale},
                                 g.color, g.uv, g.texture});
    }
}

AT_REGISTER(Text, s) {
    s.field("text", &Text::text);
    s.field("font_size", &Text::font_size);
    s.field("color", &Text::color);
    s.field("alignment", &Text::alignment);
    s.field("bold", &Text::bold);
    s.field("wrap", &Text::wrap);
    s.field("line_spacing", &Text::line_spacing);
    s.field("raycast_target", &Text::raycast);
    s.op("set_text", &Text::set_text);
}

}  // namespace engine
