/*
 * Computes a node's box from its parent's box, its anchors and its local scale, in reference
 * pixels.
 */
#include "engine/ui/UiRect.h"

#include "engine/core/Node.h"
#include "engine/core/Registry.h"

namespace engine {

UiBox UiRect::layout(const UiBox& parent) const {
    const glm::vec2 ps = parent.size();
    const glm::vec2 a0 = parent.min + ps * anchor_min;
    const glm::vec2 a1 = parent.min + ps * anchor_max;
    const glm::vec2 scale(node().local_scale.x, node().local_scale.y);
    // In a parent 1280 wide, anchors at 0.5 meet at 640. With size 100, scale 1, pivot 0.5 and
    // position 0, the box spans 590 to 690; scale 2 widens it to 540 to 740.
    const glm::vec2 box_size = (a1 - a0 + size) * scale;
    const glm::vec2 pivot_at = a0 + (a1 - a0) * pivot + position;
    const glm::vec2 c0 = pivot_at - box_size * pivot;
    const glm::vec2 c1 = c0 + box_size;
    return {glm::min(c0, c1), glm::max(c0, c1)};  // a mirrored node keeps a proper box
}

AT_REGISTER(UiRect, s) {
    s.field("anchor_min", &UiRect::anchor_min);
    s.field("anchor_max", &UiRect::anchor_max);
    s.field("pivot", &UiRect::pivot);
    s.field("position", &UiRect::position);
    s.field("size", &UiRect::size);
}

}  // namespace engine
