#pragma once
// UiRect: where a UI node sits in its parent's rect. Anchors and pivot are fractions of the
// parent (x right, y up, (0, 0) the bottom-left corner). The anchors span a region of the
// parent; size is added to that region's size (so with equal anchors it is the size itself,
// with anchors (0,0)-(1,1) and size 0 the node fills its parent); position moves the pivot
// from its anchored place, in reference pixels. The node's local scale (x, y) scales the rect
// about its pivot. A UI node without UiRect fills its parent.
#include "engine/core/Component.h"
#include "engine/ui/UiElement.h"

#include <glm/glm.hpp>

namespace engine {

class UiRect : public Component {
public:
    glm::vec2 anchor_min{0.5f};
    glm::vec2 anchor_max{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};

    UiBox layout(const UiBox& parent) const;
};

}  // namespace engine
