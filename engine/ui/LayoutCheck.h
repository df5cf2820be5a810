#pragma once
// LayoutCheck: what a player's thumb meets on the screen as it is laid out now. A control is
// *live* when a press somewhere in its box reaches it (enabled, interactable, on an active node
// under a live canvas, and not wholly hidden under a panel). Two live controls whose boxes
// overlap, or a live control under a box of the overlay (the ads drawn above every screen),
// make a press do something other than what the player sees: both are layout faults.
//
// Boxes are in window pixels (y up) for the window size the input reports, so one layout can
// be checked at several screen shapes by changing that size.
#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {

class Canvas;
class Node;
class UiSystem;

struct ScreenBox {
    const Node* node = nullptr;
    std::string path;
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

// The window-pixel box of a node under a live canvas; false when it is under none.
bool screen_box(const UiSystem& ui, const Node& node, ScreenBox& out);

// Every live control of the screen, in drawing order. The controls of `overlay`'s canvas are
// left out, and a press is tested as if that canvas were not there.
std::vector<ScreenBox> live_controls(const UiSystem& ui, const Canvas* overlay = nullptr);

// Whether two boxes share more than a hairline (edges that touch are fine).
bool boxes_overlap(const ScreenBox& a, const ScreenBox& b);

// One line per fault: two live controls that overlap (neither inside the other's subtree),
// and each live control that one of `covers` (active overlay boxes, such as banners) meets.
std::vector<std::string> layout_faults(const UiSystem& ui, const std::vector<ScreenBox>& covers,
                                       const Canvas* overlay = nullptr);

}  // namespace engine
