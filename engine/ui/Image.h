#pragma once
// Image: a coloured rectangle filling its node's rect, drawn in part when fill_amount < 1
// (fill_method 0 = horizontal, 1 = vertical; fill_origin 0 = from the left / bottom,
// 1 = from the right / top). A Selectable on the same node tints its colour.
#include "engine/ui/UiElement.h"

#include <glm/glm.hpp>

namespace engine {

enum FillMethod : int { FillHorizontal = 0, FillVertical = 1 };

// The part of a box that a fill of `amount` covers.
UiBox fill_box(const UiBox& box, float amount, int method, int origin);

class Image : public UiElement {
public:
    glm::vec4 color{1.0f};
    float fill_amount = 1.0f;
    int fill_method = FillHorizontal;
    int fill_origin = 0;
    bool raycast = true;  // "raycast_target": catches the pointer (blocks what lies beneath)

    void set_fill_amount(float amount);
    void set_color(const glm::vec4& c) { color = c; }

    void draw(UiDrawContext& ctx, const UiBox& box) override;
    bool raycast_target() const override { return raycast; }
};

}  // namespace engine
