#pragma once
// The bases of UI components.
//
// Coordinates: a canvas lays out in reference pixels (1280x720 scaled to the window), with
// x to the right and y UP from the bottom-left corner, as anchors and pivots are written in
// scene files. UiBox is a laid-out rectangle in those units; UiDrawContext turns it into
// window pixels (y down) for the draw list.
#include "engine/core/Component.h"
#include "engine/ui/UiDraw.h"

#include <glm/glm.hpp>

namespace engine {

class Font;

struct UiBox {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

struct UiDrawContext {
    UiDrawList& out;
    const Font& font;
    float scale;        // window pixels per reference pixel
    float window_height;

    // Window-pixel rect (x, y, w, h; y down) of a box.
    glm::vec4 to_window(const UiBox& b) const {
        return {b.min.x * scale, window_height - b.max.y * scale, (b.max.x - b.min.x) * scale, (b.max.y - b.min.y) * scale};
    }
    void fill(const UiBox& b, const glm::vec4& color) const {
        if (color.a <= 0.0f || b.max.x <= b.min.x || b.max.y <= b.min.y) return;
        out.quads.push_back({to_window(b), color, {0.0f, 0.0f, 1.0f, 1.0f}, 0});
    }
};

// A component that draws inside its node's rect and may catch the pointer.
class UiElement : public Component {
public:
    virtual void draw(UiDrawContext& ctx, const UiBox& box) {}
    // Whether a pointer over this element stops there (and reaches the nearest Selectable
    // on this node or above it), so panels block what lies beneath them.
    virtual bool raycast_target() const { return false; }
};

// An element that reacts to the pointer: Button, InputField, Slider, AxisButton, HoldButton.
// Pressing it tints the Image on the same node (normal, pressed, disabled colours).
class Selectable : public UiElement {
public:
    bool interactable = true;
    glm::vec4 normal_color{1.0f};
    glm::vec4 pressed_color{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

    bool raycast_target() const override { return true; }
    // Interactable, enabled and on an active node.
    bool can_interact() const { return interactable && is_active_and_enabled(); }
    bool pressed() const { return presses_ > 0; }
    virtual glm::vec4 tint() const;
    // Driving pads: a pointer held on one of them that slides onto another moves its press
    // there (a thumb rolling from GAS onto a steering button), as UiSystem does for elements
    // whose slides() is true. slide_away() ends this one's press for such a move.
    virtual bool slides() const { return false; }
    void slide_away();

    // Called by UiSystem (pointer or scenario). A press counts each pointer; the release of
    // the last one ends the press, with `inside` when it ended over this element (a click).
    void press();
    void release(bool inside);
    // Drops a press without a click (the element went away or stopped being interactable).
    void cancel_press();
    // While pressed: the pointer in reference pixels and this element's box.
    virtual void drag(glm::vec2 point, const UiBox& box) {}

    void on_disable() override;

protected:
    // The first press; the release of the last press (click: it ended over the element
    // and the element can still interact); then, after a release or a cancel, press_ended.
    virtual void pressed_event() {}
    virtual void released_event(bool click) {}
    virtual void press_ended() {}
    // Set while a press ends because its pointer slid onto another sliding element.
    bool sliding_away() const { return sliding_away_; }

private:
    int presses_ = 0;
    bool sliding_away_ = false;
};

}  // namespace engine
