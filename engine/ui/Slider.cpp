/*
 * Keeps a number in 0..1 and maps it to and from a stretch of the element's box. Drawing turns the
 * value into a partial fill, and dragging turns the pointer's place along the same axis back into
 * a value for set_value, which runs the scene-file listeners before the handlers added in code.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiListeners.h"

#include <algorithm>

namespace engine {

float Slider::get_value() const { return std::clamp(value, 0.0f, 1.0f); }

void Slider::set_value(float v, bool notify) {
    const float before = get_value();
    value = std::clamp(v, 0.0f, 1.0f);
    // The comparison uses the clamped old value, so going from a raw 1.5 to 1 counts as no change.
    if (!notify || value == before) return;
    run_listeners(on_value_changed, *this, "on_value_changed");
    // Copied because a handler may add another one, which could reallocate the vector during the
    // loop.
    const auto handlers = handlers_;
    for (const auto& fn : handlers) {
        if (Engine* e = node().engine())
            e->guarded(*this, "on_value_changed", [&] { fn(value); });
        else
            fn(value);
    }
}

void Slider::awake() { value = get_value(); }

void Slider::draw(UiDrawContext& ctx, const UiBox& box) {
    const glm::vec4 t = tint();
    ctx.fill(box, background_color * t);
    // Relies on the enum order: both vertical directions come after the horizontal ones.
    const int method = direction >= BottomToTop ? FillVertical : FillHorizontal;
    const int origin = (direction == RightToLeft || direction == TopToBottom) ? 1 : 0;
    ctx.fill(fill_box(box, get_value(), method, origin), fill_color * t);
}

void Slider::drag(glm::vec2 point, const UiBox& box) {
    if (!can_interact()) return;
    const int axis = direction >= BottomToTop ? 1 : 0;
    const float length = box.max[axis] - box.min[axis];
    if (length <= 0.0f) return;
    // In a box from x = 100 to 300, a pointer at 150 gives 0.25, or 0.75 for RightToLeft. Outside
    // the box the result leaves 0..1 and set_value clamps it.
    float f = (point[axis] - box.min[axis]) / length;
    if (direction == RightToLeft || direction == TopToBottom) f = 1.0f - f;
    set_value(f);
}

AT_REGISTER(Slider, s) {
    s.field("value", &Slider::value);
    s.field("direction", &Slider::direction);
    s.field("background_color", &Slider::background_color);
    s.field("fill_color", &Slider::fill_color);
    s.field("on_value_changed", &Slider::on_value_changed);
    s.field("interactable", &Slider::interactable);
}

}  // namespace engine
