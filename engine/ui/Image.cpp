/*
 * Draws a coloured rectangle, cut down by fill_box when fill_amount is below 1 and multiplied by
 * the tint of a Selectable on the same node.
 */
#include "engine/ui/Image.h"

#include "engine/core/Node.h"
#include "engine/core/Registry.h"

#include <algorithm>

namespace engine {

UiBox fill_box(const UiBox& box, float amount, int method, int origin) {
    const float a = std::clamp(amount, 0.0f, 1.0f);
    UiBox b = box;
    const int axis = method == FillVertical ? 1 : 0;
    // The amount scales the length along one axis; the origin picks which edge stays put. For x
    // from 10 to 110 and amount 0.25, origin 0 gives 10 to 35 and origin 1 gives 85 to 110.
    const float length = (box.max[axis] - box.min[axis]) * a;
    if (origin == 0)
        b.max[axis] = box.min[axis] + length;
    else
        b.min[axis] = box.max[axis] - length;
    return b;
}

void Image::set_fill_amount(float amount) { fill_amount = std::clamp(amount, 0.0f, 1.0f); }

void Image::draw(UiDrawContext& ctx, const UiBox& box) {
    glm::vec4 c = color;
    if (const Selectable* s = node().find<Selectable>()) c *= s->tint();
    ctx.fill(fill_amount >= 1.0f ? box : fill_box(box, fill_amount, fill_method, fill_origin), c);
}

AT_REGISTER(Image, s) {
    s.field("color", &Image::color);
    s.field("fill_amount", &Image::fill_amount);
    s.field("fill_method", &Image::fill_method);
    s.field("fill_origin", &Image::fill_origin);
    s.field("raycast_target", &Image::raycast);
}

}  // namespace engine
