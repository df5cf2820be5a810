#pragma once
// Canvas: the root of one UI screen. Its subtree is laid out in reference pixels (default
// 1280x720) scaled to fit the window: by height when match = 1 (the default), by width
// when match = 0, in between on a log scale. Canvases draw in sort_order, then scene order;
// later ones are on top and catch the pointer first. A Canvas inside another canvas's
// subtree is only a container: it draws with its outer canvas.
#include "engine/core/Component.h"
#include "engine/ui/UiElement.h"

#include <glm/glm.hpp>

namespace engine {

class Canvas : public Component {
public:
    glm::vec2 reference_resolution{1280.0f, 720.0f};
    float match = 1.0f;
    int sort_order = 0;

    // Window pixels per reference pixel for a window of that size.
    float scale_for(glm::vec2 window) const;
    // The whole canvas in reference pixels, (0, 0) at the bottom-left.
    UiBox box_for(glm::vec2 window) const;

    void on_enable() override;
};

}  // namespace engine
