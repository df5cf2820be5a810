/*
 * Works out how many window pixels a canvas's reference pixel covers, and registers the canvas
 * with UiSystem when it is enabled.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Canvas::scale_for(glm::vec2 window) const {
    const glm::vec2 ref = glm::max(reference_resolution, glm::vec2(1.0f));
    const float m = std::clamp(match, 0.0f, 1.0f);
    const float by_width = std::log(std::max(window.x, 1.0f) / ref.x);
    const float by_height = std::log(std::max(window.y, 1.0f) / ref.y);
    // Mixing logs gives a geometric mean: a 2560x720 window over 1280x720 has factors 2 and 1, so
    // match 0.5 gives about 1.41, not 1.5.
    return std::exp(by_width + (by_height - by_width) * m);
}

UiBox Canvas::box_for(glm::vec2 window) const {
    const float s = scale_for(window);
    return {{0.0f, 0.0f}, window / s};
}

void Canvas::on_enable() {
    if (Engine* e = node().engine()) e->system<UiSystem>().add_canvas(*this);
}

AT_REGISTER(Canvas, s) {
    s.field("reference_resolution", &Canvas::reference_resolution);
    s.field("match", &Canvas::match);
    s.field("sort_order", &Canvas::sort_order);
}

}  // namespace engine
