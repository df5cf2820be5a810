/*
 * Finds the controls a press can reach at the current screen size and reports those that overlap
 * each other or lie under a cover box. live_controls walks the canvases UiSystem lists, has
 * screen_box turn a control's node into window pixels, and keeps the control if a hit test inside
 * that box comes back to it. layout_faults then compares the kept boxes. A ScreenBox holds a plain
 * Node pointer, so use the results while those nodes still exist.
 */
#include "engine/ui/LayoutCheck.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace engine {
namespace {

const Canvas* canvas_of(const Node& node) {
    // The climb goes on past the first match, so the outermost enabled canvas wins.
    // UiSystem::box_of lays out from that same canvas, which keeps box and scale in step.
    const Canvas* found = nullptr;
    for (const Node* n = &node; n; n = n->parent())
        if (const Canvas* c = n->find<Canvas>(); c && c->enabled()) found = c;
    return found;
}

Selectable* control_on(const Node& node) {
    for (const auto& c : node.components())
        if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->can_interact()) return s;
    return nullptr;
}

bool inside_subtree(const Node& node, const Node& root) {
    for (const Node* n = &node; n; n = n->parent())
        if (n == &root) return true;
    return false;
}

// A 3 by 3 grid of points inset into the box: a control is live when a press at one of them
// reaches it.
bool reachable(const UiSystem& ui, const Selectable& control, const ScreenBox& box, const Canvas* overlay) {
    // Boxes have y up while reachable_at takes y down, hence the flip: in a window 720 high, a box
    // from y 40 to 80 is probed at 46, 60 and 74, passed on as 674, 660 and 646.
    const float height = ui.screen_size().y;
    for (float fx : {0.15f, 0.5f, 0.85f})
        for (float fy : {0.15f, 0.5f, 0.85f}) {
            const glm::vec2 p = box.min + (box.max - box.min) * glm::vec2(fx, fy);
            if (ui.reachable_at({p.x, height - p.y}, overlay) == &control) return true;
        }
    return false;
}

std::string describe(const ScreenBox& b) {
    return fmt::format("{} [{:.0f},{:.0f} {:.0f}x{:.0f}]", b.path, b.min.x, b.min.y, b.max.x - b.min.x,
                       b.max.y - b.min.y);
}

}  // namespace

bool screen_box(const UiSystem& ui, const Node& node, ScreenBox& out) {
    const Canvas* canvas = canvas_of(node);
    UiBox box;
    if (!canvas || !ui.box_of(node, box)) return false;
    const float scale = canvas->scale_for(ui.screen_size());
    out.node = &node;
    out.path = node.path();
    out.min = box.min * scale;
    out.max = box.max * scale;
    return true;
}

std::vector<ScreenBox> live_controls(const UiSystem& ui, const Canvas* overlay) {
    std::vector<ScreenBox> out;
    std::function<void(const Node&)> visit = [&](const Node& node) {
        // An inactive node ends the descent here, so its whole subtree is left out.
        if (!node.active_in_hierarchy()) return;
        if (const Selectable* control = control_on(node)) {
            ScreenBox box;
            if (screen_box(ui, node, box) && reachable(ui, *control, box, overlay)) out.push_back(box);
        }
        for (const auto& child : node.children()) visit(*child);
    };
    for (const Canvas* canvas : ui.canvases())
        if (canvas != overlay) visit(canvas->node());
    return out;
}

bool boxes_overlap(const ScreenBox& a, const ScreenBox& b) {
    // More than one pixel must be shared on both axes: spans 0 to 100 and 99 to 200 share exactly
    // 1 and do not count.
    constexpr float kHairline = 1.0f;
    const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
    const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
    return w > kHairline && h > kHairline;
}

std::vector<std::string> layout_faults(const UiSystem& ui, const std::vector<ScreenBox>& covers,
                                       const Canvas* overlay) {
    std::vector<std::string> faults;
    const std::vector<ScreenBox> controls = live_controls(ui, overlay);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const ScreenBox& a = controls[i];
            const ScreenBox& b = controls[j];
            // A control inside another's subtree is expected to lie over it, so the pair is
            // skipped; both are still tested against the covers.
            if (inside_subtree(*a.node, *b.node) || inside_subtree(*b.node, *a.node)) continue;
            if (boxes_overlap(a, b)) faults.push_back("control " + describe(a) + " overlaps control " + describe(b));
        }
        for (const ScreenBox& cover : covers)
            if (boxes_overlap(controls[i], cover))
                faults.push_back(describe(cover) + " covers control " + describe(controls[i]));
    }
    return faults;
}

}  // namespace engine
