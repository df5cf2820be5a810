#pragma once
// What the UI hands the renderer each frame: coloured and textured quads in drawing order
// (first drawn first, later quads on top).
#include <glm/glm.hpp>

#include <vector>

namespace engine {

struct UiQuad {
    glm::vec4 rect;   // x, y, w, h in window pixels, y down from the top-left corner
    glm::vec4 color;  // r, g, b, a (0..1), not premultiplied
    glm::vec4 uv;     // u0, v0, u1, v1: atlas coordinates of the top-left and bottom-right corners
                      // (v = 0 is the first row of atlas_pixels())
    int texture;      // 0 = plain colour, 1 = font atlas (alpha in the red channel)
};

struct UiDrawList {
    std::vector<UiQuad> quads;
};

}  // namespace engine
