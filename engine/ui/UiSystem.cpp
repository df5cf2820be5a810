/*
 * Lays out the live canvases, draws them, and routes pointers, typed text and scenario commands to
 * the controls on them. Drawing and hit testing share canvases() and walk, so what is drawn on top
 * is also what a press meets first. ui_events handles one frame in a fixed order: new presses,
 * releases, slides and drags of held controls, then typed text. Scenario commands skip the hit
 * test and keep their own list of presses. Listeners may run in the middle of these steps, so
 * targets are held as Ref and the lists are updated or copied before a control is called.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

namespace {

// Whether an enabled Canvas sits above this node (then its canvas is only a container).
bool under_canvas(const Node& node) {
    for (const Node* n = node.parent(); n; n = n->parent())
        if (const Canvas* c = n->find<Canvas>(); c && c->enabled()) return true;
    return false;
}

// Sibling indices from the top of the scene, for sorting by scene order.
std::vector<int> scene_order(const Node& node) {
    // Collected from the node upwards and then reversed, so the root's index comes first: the
    // third child of the first child of the second root gives {1, 0, 2}. Compared as vectors, a
    // parent sorts before its descendants.
    std::vector<int> key;
    const Node* n = &node;
    for (; n->parent(); n = n->parent()) key.push_back(n->sibling_index());
    int root_index = 0;
    if (Engine* e = node.engine())
        if (Scene* s = e->scene())
            for (std::size_t i = 0; i < s->roots().size(); ++i)
                if (s->roots()[i].get() == n) root_index = static_cast<int>(i);
    key.push_back(root_index);
    std::reverse(key.begin(), key.end());
    return key;
}

// Visits the active subtree of a canvas with each node's box, parents before children.
template <typename F>
void walk(Node& node, const UiBox& box, F& visit) {
    // The starting node's own active state is not tested here; callers pass canvases from
    // canvases(), which has already checked it.
    visit(node, box);
    for (const auto& child : node.children()) {
        if (!child->active_in_hierarchy()) continue;
        const UiRect* r = child->find<UiRect>();
        walk(*child, r ? r->layout(box) : box, visit);
    }
}

// Divides by the scale and flips y: at scale 2 in a window 1440 high, (200, 440) becomes (100,
// 500).
glm::vec2 to_reference(glm::vec2 window_point, float scale, float window_height) {
    return {window_point.x / scale, (window_height - window_point.y) / scale};
}

Selectable* selectable_on(const Node& node) {
    for (const auto& c : node.components())
        if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
    return nullptr;
}

}  // namespace

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::current() {
    Engine* e = Engine::current_or_null();
    return e ? e->find_system<UiSystem>() : nullptr;
}

Font& UiSystem::font() {
    if (!font_) font_ = Font::shared_default();
    return *font_;
}

Engine* UiSystem::engine() const { return engine_ ? engine_ : Engine::current_or_null(); }

Input* UiSystem::input() const {
    Engine* e = engine();
    return e ? e->find_system<Input>() : nullptr;
}

glm::vec2 UiSystem::screen_size() const {
    // The input's window size comes first, then the size of the last draw, then the 1280x720
    // reference size, so layout queries work before anything has been drawn.
    if (const Input* in = input()) return glm::vec2(in->window_size());
    if (last_draw_size_.x > 0.0f) return last_draw_size_;
    return {1280.0f, 720.0f};
}

void UiSystem::add_canvas(Canvas& canvas) {
    if (!engine_) engine_ = canvas.node().engine();
    if (engine_) engine_->system<Input>();  // the pointer comes from there
    // References to canvases that are gone are dropped on each add, and a canvas already in the
    // list is not added again.
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    for (const Ref<Canvas>& r : canvases_)
        if (r.try_get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

std::vector<Canvas*> UiSystem::canvases() const {
    struct Entry {
        Canvas* canvas;
        std::vector<int> order;
    };
    // The result runs from back to front: by sort_order, then by scene order. Drawing goes through
    // it forwards and hit_node backwards, so both depend on this order. A canvas below another
    // enabled canvas is left out because the walk of the outer one already visits its nodes.
    std::vector<Entry> live;
    for (const Ref<Canvas>& r : canvases_)
        if (Canvas* c = r.try_get(); c && c->is_active_and_enabled() && !under_canvas(c->node()))
            live.push_back({c, scene_order(c->node())});
    std::stable_sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sort_order != b.canvas->sort_order) return a.canvas->sort_order < b.canvas->sort_order;
        return a.order < b.order;
    });
    std::vector<Canvas*> out;
    out.reserve(live.size());
    for (const Entry& e : live) out.push_back(e.canvas);
    return out;
}

// --- drawing -------------------------------------------------------------------------------------

void UiSystem::build_draw_list(int width, int height, UiDrawList& out) {
    out.quads.clear();
    // Sizes below 1 are raised to 1, which keeps the window from being empty; a positive
    // last_draw_size_ also tells screen_size that a draw has taken place.
    const glm::vec2 window(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    last_draw_size_ = window;
    Font& f = font();
    for (Canvas* canvas : canvases()) {
        UiDrawContext ctx{out, f, canvas->scale_for(window), window.y};
        auto visit = [&ctx](Node& node, const UiBox& box) {
            for (const auto& c : node.components())
                if (auto* element = dynamic_cast<UiElement*>(c.get()); element && element->enabled())
                    element->draw(ctx, box);
        };
        walk(canvas->node(), canvas->box_for(window), visit);
    }
}

// --- hit testing -----------------------------------------------------------------------------------

Node* UiSystem::hit_node(glm::vec2 window_point, const Canvas* left_out) const {
    const glm::vec2 window = screen_size();
    const std::vector<Canvas*> list = canvases();
    // Starts with the topmost canvas and stops at the first one that has a hit, so canvases
    // further back are not searched after that.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Canvas* canvas = *it;
        if (canvas == left_out) continue;
        const glm::vec2 p = to_reference(window_point, canvas->scale_for(window), window.y);
        Node* top = nullptr;
        auto visit = [&](Node& node, const UiBox& box) {
            // Only this node is passed over. The walk still visits its children, so a child that
            // sticks out of its parent's box can be hit.
            if (!box.contains(p)) return;
            for (const auto& c : node.components())
                if (auto* e = dynamic_cast<UiElement*>(c.get()); e && e->enabled() && e->raycast_target()) {
                    top = &node;  // later nodes are drawn over earlier ones
                    return;
                }
        };
        walk(canvas->node(), canvas->box_for(window), visit);
        if (top) return top;
    }
    return nullptr;
}

Selectable* UiSystem::reachable_at(glm::vec2 window_point, const Canvas* left_out) const {
    for (Node* n = hit_node(window_point, left_out); n; n = n->parent()) {
        // The nearest enabled Selectable decides. If it cannot interact, the press stops there and
        // does not go on to a control above it.
        if (Selectable* s = selectable_on(*n)) return s->can_interact() ? s : nullptr;
        // The climb ends at the first node with a Canvas, enabled or not, so a press does not
        // reach a control above that node.
        if (n->find<Canvas>()) break;
    }
    return nullptr;
}

bool UiSystem::box_of(const Node& node, UiBox& out) const {
    // The chain runs from the node up to the root, and canvas_at ends on the outermost enabled
    // canvas. Layout then goes back down: for {label, panel, canvas}, canvas_at is 2 and the rects
    // of panel and label are applied in that order.
    std::vector<const Node*> chain;
    const Canvas* canvas = nullptr;
    std::size_t canvas_at = 0;
    for (const Node* n = &node; n; n = n->parent()) {
        chain.push_back(n);
        if (const Canvas* c = n->find<Canvas>(); c && c->enabled()) {
            canvas = c;
            canvas_at = chain.size() - 1;
        }
    }
    if (!canvas) return false;
    UiBox box = canvas->box_for(screen_size());
    // Starts one below the canvas, whose own UiRect is not applied; walk treats its starting node
    // the same way, so both give the same box.
    for (std::size_t i = canvas_at; i-- > 0;)
        if (const UiRect* r = chain[i]->find<UiRect>()) box = r->layout(box);
    out = box;
    return true;
}

// --- events ----------------------------------------------------------------------------------------

void UiSystem::end_focus_unless(const Selectable* target) {
    if (InputField* f = focus_.try_get(); f && f != target) f->end_edit();
}

namespace {
const Pointer* find_pointer(const std::vector<Pointer>& pointers, std::int64_t id) {
    for (const Pointer& p : pointers)
        if (p.id == id) return &p;
    return nullptr;
}
}  // namespace

void UiSystem::ui_events() {
    Input* in = input();
    if (!in) return;
    std::erase_if(presses_, [](const Press& p) { return !p.target; });
    const std::vector<Pointer> pointers = in->pointers();  // listeners may run; keep a copy

    // Presses are handled before releases, so a pointer that went down and up within one frame
    // still gives a press and then a release.
    for (const Pointer& p : pointers) {
        if (!p.pressed_this_frame) continue;
        Selectable* s = reachable_at(p.position);
        // Runs even when nothing was hit, so a press on an empty spot also ends the edit.
        end_focus_unless(s);
        if (s) {
            // Recorded before press() runs its hooks, so a scene_changed() called from them clears
            // this entry too.
            presses_.push_back({p.id, Ref<Selectable>(s)});
            s->press();
        }
    }
    for (const Pointer& p : pointers) {
        if (!p.released_this_frame) continue;
        // The ended presses are taken out of presses_ before any release runs, since a listener
        // may change that list or destroy a later target.
        std::vector<Ref<Selectable>> ended;
        for (auto it = presses_.begin(); it != presses_.end();) {
            if (it->pointer == p.id) {
                ended.push_back(it->target);
                it = presses_.erase(it);
            } else {
                ++it;
            }
        }
        for (const Ref<Selectable>& r : ended)
            if (Selectable* s = r.try_get()) s->release(reachable_at(p.position) == s);
    }
    // Held elements follow their pointer (sliders).
    const std::vector<Press> held = presses_;
    const glm::vec2 window = screen_size();
    for (const Press& press : held) {
        Selectable* s = press.target.try_get();
        // A press dropped by cancel_press leaves its record until the pointer lifts; this test
        // keeps such a control from being dragged.
        if (!s || !s->pressed()) continue;
        if (s->slides())
            if (const Pointer* p = find_pointer(pointers, press.pointer); p && p->down) {
                Selectable* over = reachable_at(p->position);
                if (over && over != s && over->slides()) {
                    // The record moves to the new control before either hook runs, so the later
                    // lift releases that one. The old press ends before the new one starts, and
                    // dragging waits for the next frame.
                    for (Press& moved : presses_)
                        if (moved.pointer == press.pointer && moved.target.try_get() == s) moved.target = Ref<Selectable>(over);
                    s->slide_away();
                    over->press();
                    continue;
                }
            }
        for (const Pointer& p : pointers)
            if (p.id == press.pointer && p.down) {
                UiBox box;
                const Canvas* canvas = nullptr;
                // Finds the outermost enabled canvas, as box_of does, so the point and the box are
                // in the same reference pixels.
                for (const Node* n = &s->node(); n; n = n->parent())
                    if (const Canvas* c = n->find<Canvas>(); c && c->enabled()) canvas = c;
                if (canvas && box_of(s->node(), box))
                    s->drag(to_reference(p.position, canvas->scale_for(window), window.y), box);
            }
    }
    // Comes last, so the text goes to whichever field has the focus after this frame's pointer
    // events.
    if (InputField* f = focus_.try_get(); f && !in->typed_text().empty()) f->type(in->typed_text());
}

void UiSystem::scene_changed() {
    // Only the records are dropped: no release, press_ended or end_edit is called on the old
    // controls.
    presses_.clear();
    scenario_presses_.clear();
    focus_ = nullptr;
}

InputField* UiSystem::focused() const { return focus_.try_get(); }

void UiSystem::set_focus(InputField* field) {
    InputField* old = focus_.try_get();
    if (old == field) return;
    // Switched before the old field's edit ends, so its listeners already see the new field in
    // focused().
    focus_ = field;
    if (old) old->end_edit();
}

// --- scenario commands -------------------------------------------------------------------------------

Node* UiSystem::find_path(std::string_view path) const {
    Engine* e = engine();
    Scene* s = e ? e->scene() : nullptr;
    return s ? s->find_path(path) : nullptr;
}

Selectable* UiSystem::check(Node& node, std::string* why) const {
    auto fail = [&](std::string_view reason) -> Selectable* {
        if (why) *why = fmt::format("{} {}", node.path(), reason);
        return nullptr;
    };
    // Takes the first Selectable even if it is disabled, so the reason can say so. Nothing tests
    // whether another element covers the control, so a scenario can press one a pointer could not
    // reach.
    Selectable* s = nullptr;
    for (const auto& c : node.components())
        if ((s = dynamic_cast<Selectable*>(c.get()))) break;
    if (!s) return fail("has no button");
    if (!node.active_in_hierarchy()) return fail("is not active");
    if (!s->enabled() || !s->interactable) return fail("is not interactable");
    if (Engine* e = node.engine()) e->system<Input>();  // on-screen controls hold their axes there
    return s;
}

bool UiSystem::click(Node& node, std::string* why) {
    Selectable* s = check(node, why);
    if (!s) return false;
    end_focus_unless(s);
    // The press may run listeners that destroy the control, so the release goes ahead only if the
    // reference still holds.
    Ref<Selectable> keep(s);
    s->press();
    if (keep) s->release(true);
    return true;
}

bool UiSystem::press(Node& node, std::string* why) {
    Selectable* s = check(node, why);
    if (!s) return false;
    end_focus_unless(s);
    // Each press adds an entry, so a control pressed twice needs two releases before its press
    // ends.
    scenario_presses_.emplace_back(s);
    s->press();
    return true;
}

bool UiSystem::release(Node& node, std::string* why) {
    // The recorded press is looked up before check(), so a control that was disabled or became
    // non-interactable since can still be released.
    for (auto it = scenario_presses_.begin(); it != scenario_presses_.end(); ++it) {
        Selectable* s = it->try_get();
        if (s && &s->node() == &node) {
            // Erased before the release, because listeners may change the list and invalidate the
            // iterator.
            scenario_presses_.erase(it);
            s->release(true);  // a click if it can still interact; else only the release
            return true;
        }
    }
    // With no recorded press, a problem with the control itself is reported first; "was not
    // pressed" is left for one that could have been.
    if (!check(node, why)) return false;
    if (why) *why = fmt::format("{} was not pressed", node.path());
    return false;
}

bool UiSystem::click(std::string_view path, std::string* why) {
    // A null node also covers having no engine or no scene, and all of these are reported as
    // missing.
    if (Node* n = find_path(path)) return click(*n, why);
    if (why) *why = fmt::format("{} is missing", path);
    return false;
}

bool UiSystem::press(std::string_view path, std::string* why) {
    if (Node* n = find_path(path)) return press(*n, why);
    if (why) *why = fmt::format("{} is missing", path);
    return false;
}

bool UiSystem::release(std::string_view path, std::string* why) {
    if (Node* n = find_path(path)) return release(*n, why);
    if (why) *why = fmt::format("{} is missing", path);
    return false;
}

std::string UiSystem::text_of(const Node& node, bool* found) const {
    // The node's own Text wins, then its InputField, then a Text among its children, such as a
    // button's label. Text is returned raw, mark-up included, and found tells an empty text from
    // none at all.
    if (found) *found = true;
    if (const Text* t = node.find<Text>()) return t->text;
    if (const InputField* f = node.find<InputField>()) return f->text;
    if (const Text* t = node.find_in_children<Text>()) return t->text;
    if (found) *found = false;
    return {};
}

}  // namespace engine
