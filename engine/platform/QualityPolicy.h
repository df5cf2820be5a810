#pragma once
// Which render quality a machine starts with: a software renderer shades on every core the
// process may use, so fewer cores get cheaper pixels.
#include "engine/render/Renderer.h"

namespace engine {

// Low on up to two cores, medium on up to four, high above.
RenderQuality quality_for_cores(int cores);
// The cores this process may run on (its affinity mask where there is one), at least 1.
int usable_cores();
// AT_RENDER_QUALITY (low, medium, high) when set, else by the cores this process may run on.
RenderQuality default_render_quality();

}  // namespace engine
