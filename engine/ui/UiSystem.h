#pragma once
// UiSystem: the UI of one engine. It knows the live canvases, turns this frame's pointer
// presses and releases into press, release and click on the element under the pointer
// (topmost first: later canvases by sort order, then later nodes in scene order; an Image
// or other raycast target blocks what lies beneath it), feeds typed text to the focused
// InputField, and builds the draw list the renderer draws on top of the 3D view.
//
// A click on an inactive node, a non-interactable element or a panel that covers a button
// reaches nothing. Scenario commands use click/press/release by node: those check that the
// node is active and interactable, but not whether something covers it.
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiElement.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Canvas;
class Engine;
class InputField;
class Input;
class Node;

class UiSystem : public System {
public:
    UiSystem();
    ~UiSystem() override;

    int order() const override { return 100; }
    void ui_events() override;
    void scene_changed() override;

    // The quads of every live canvas, back to front, for a window of that size in pixels.
    void build_draw_list(int width, int height, UiDrawList& out);
    Font& font();

    // Canvases register themselves when enabled.
    void add_canvas(Canvas& canvas);
    // Live top-level canvases in drawing order.
    std::vector<Canvas*> canvases() const;

    // Pointer queries in window pixels (y down), for the window size the input reports.
    // `left_out` is a canvas the query looks through (an overlay such as the ads), or none.
    Node* hit_node(glm::vec2 window_point, const Canvas* left_out = nullptr) const;
    // The element a press there reaches, or nullptr (nothing, or it cannot interact).
    Selectable* reachable_at(glm::vec2 window_point, const Canvas* left_out = nullptr) const;
    // A node's box in its canvas's reference pixels (y up); false when it is under no live canvas.
    bool box_of(const Node& node, UiBox& out) const;
    glm::vec2 screen_size() const;

    // Scenario commands. False with the reason in *why when the node has no pointer element,
    // is not active or is not interactable. click = press and release over the element;
    // press holds it until release.
    bool click(Node& node, std::string* why = nullptr);
    bool press(Node& node, std::string* why = nullptr);
    bool release(Node& node, std::string* why = nullptr);
    // The same by absolute path; a missing node is a failure too.
    bool click(std::string_view path, std::string* why = nullptr);
    bool press(std::string_view path, std::string* why = nullptr);
    bool release(std::string_view path, std::string* why = nullptr);
    // The raw text (mark-up kept) of the Text or InputField on the node, else of the first
    // Text below it; "" (and *found = false) when there is none.
    std::string text_of(const Node& node, bool* found = nullptr) const;

    InputField* focused() const;
    void set_focus(InputField* field);

    // The live UI system of the current engine, or nullptr.
    static UiSystem* current();

private:
    struct Press {
        std::int64_t pointer;
        Ref<Selectable> target;
    };
    Input* input() const;
    Engine* engine() const;
    Node* find_path(std::string_view path) const;
    Selectable* check(Node& node, std::string* why) const;
    void end_focus_unless(const Selectable* target);

    mutable Engine* engine_ = nullptr;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Press> presses_;
    std::vector<Ref<Selectable>> scenario_presses_;
    Ref<InputField> focus_;
    std::shared_ptr<Font> font_;
    glm::vec2 last_draw_size_{0.0f};
};

}  // namespace engine
