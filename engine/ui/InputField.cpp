/*
 * Edits one line of UTF-8 text and draws it with a caret. A click leads to begin_edit(), which
 * takes the UI focus and turns on text entry in Input; type() then applies characters, and
 * end_edit() undoes both and runs the end listeners, then the added handlers. Text changes made
 * through set_text() or type() run on_value_changed, but only when the result differs from the old
 * text.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiListeners.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace engine {

void InputField::set_text(const std::string& t) {
    std::string capped = character_limit > 0 ? utf8_prefix(t, static_cast<std::size_t>(character_limit)) : t;
    if (capped == text) return;
    text = std::move(capped);
    changed();
}

void InputField::changed() { run_listeners(on_value_changed, *this, "on_value_changed"); }

// Works on a copy, so a batch of characters runs the listeners at most once, and "a\b" typed into
// a field below its limit runs none.
void InputField::type(std::string_view typed) {
    std::string edited = text;
    bool end = false;
    std::size_t i = 0;
    while (i < typed.size()) {
        const auto b = static_cast<unsigned char>(typed[i]);
        // The lead byte gives the length of the character: 0xC3 0xA9 is taken as one two-byte
        // step, so the limit counts it once.
        std::size_t len = 1;
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        // A sequence cut off at the end of the input must not read past it.
        len = std::min(len, typed.size() - i);
        const std::string_view ch = typed.substr(i, len);
        i += len;
        if (ch == "\b") {
            pop_utf8(edited);
        } else if (ch == "\n" || ch == "\r") {
            end = true;
            // Whatever follows the line end in the same batch is dropped.
            break;
        } else if (b < 0x20 || b == 0x7F) {
            continue;  // other control characters
        } else if (character_limit <= 0 || utf8_length(edited) < static_cast<std::size_t>(character_limit)) {
            edited += ch;
        }
    }
    if (edited != text) {
        text = std::move(edited);
        changed();
    }
    // Comes after the text is stored, so end handlers see the final value.
    if (end) end_edit();
}

void InputField::begin_edit() {
    if (focused_ || !can_interact()) return;
    focused_ = true;
    if (Engine* e = node().engine()) {
        e->system<UiSystem>().set_focus(this);
        if (Input* in = e->find_system<Input>()) in->set_text_entry(true);
    }
}

void InputField::end_edit() {
    if (!focused_) return;
    // Cleared before any listener runs, so a nested end_edit() returns at once.
    focused_ = false;
    if (Engine* e = node().engine()) {
        // Leaves the focus alone if another field already holds it.
        if (UiSystem* ui = e->find_system<UiSystem>(); ui && ui->focused() == this) ui->set_focus(nullptr);
        if (Input* in = e->find_system<Input>()) in->set_text_entry(false);
    }
    run_listeners(on_end_edit, *this, "on_end_edit");
    // Iterates a copy, since a handler may add handlers and reallocate the original vector.
    const auto handlers = end_handlers_;
    for (const auto& fn : handlers) {
        if (Engine* e = node().engine())
            e->guarded(*this, "on_end_edit", [&] { fn(text); });
        else
            fn(text);
    }
}

void InputField::released_event(bool click) {
    if (click) begin_edit();
}

void InputField::on_disable() {
    Selectable::on_disable();
    // Disabling a focused field still runs its end listeners and handlers.
    end_edit();
}

void InputField::draw(UiDrawContext& ctx, const UiBox& box) {
    ctx.fill(box, box_color * tint());
    const bool empty = text.empty();
    const std::string& shown = empty ? placeholder : text;
    const float inner_left = box.min.x + kPadding;
    const float inner_right = box.max.x - kPadding;
    const float inner = std::max(0.0f, inner_right - inner_left);
    const float width = shown.empty() ? 0.0f : ctx.font.text_width(shown, font_size);
    // Keep the end of a long text (where the caret is) in view.
    const float shift = (!empty && width > inner) ? width - inner : 0.0f;
    TextStyle style;
    style.size = font_size;
    style.color = empty ? placeholder_color : text_color;
    LayoutOptions o;
    o.box = {width, box.size().y};
    o.alignment = MiddleLeft;
    o.wrap = false;
    const float left = (inner_left - shift) * ctx.scale;
    // Boxes have y up while layout and quads have y down, so the box's upper edge is flipped:
    // window height 720, max.y 100 and scale 2 give 520.
    const float top = ctx.window_height - box.max.y * ctx.scale;
    if (!shown.empty()) {
        const TextLayout l = ctx.font.layout({TextRun{shown, style}}, o);
        for (const LaidGlyph& g : l.glyphs) {
            const float gx = inner_left - shift + g.rect.x;
            // A glyph may reach a little left of its pen position (its bearing): clip to the
            // field itself, not to the padded text area.
            if (gx < box.min.x - 0.01f || gx + g.rect.z > box.max.x + 0.01f) continue;
            ctx.out.quads.push_back({{left + g.rect.x * ctx.scale, top + g.rect.y * ctx.scale, g.rect.z * ctx.scale,
                                      g.rect.w * ctx.scale},
                                     g.color, g.uv, g.texture});
        }
    }
    if (focused_) {
        // With width 300 and inner 200 the shift is 100, which puts the caret at inner_right.
        const float caret_x = inner_left + (empty ? 0.0f : width - shift);
        const float h = ctx.font.line_height(font_size);
        const float mid = (box.min.y + box.max.y) * 0.5f;
        ctx.fill({{caret_x, mid - h * 0.5f}, {caret_x + 2.0f, mid + h * 0.5f}}, text_color);
    }
}

AT_REGISTER(InputField, s) {
    s.field("text", &InputField::text);
    s.field("placeholder", &InputField::placeholder);
    s.field("character_limit", &InputField::character_limit);
    s.field("font_size", &InputField::font_size);
    s.field("text_color", &InputField::text_color);
    s.field("placeholder_color", &InputField::placeholder_color);
    s.field("box_color", &InputField::box_color);
    s.field("interactable", &InputField::interactable);
    s.field("on_value_changed", &InputField::on_value_changed);
    s.field("on_end_edit", &InputField::on_end_edit);
    s.op("set_text", &InputField::set_text);
}

}  // namespace engine
