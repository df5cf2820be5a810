#include "game/cameras/WalkFraming.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/UiSystem.h"
#include "game/fx/Guidance.h"
#include "game/state/Registration.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <optional>
#include <vector>

namespace game {
namespace {

// The outline marker of the zone the animal heads for, if one is shown.
const engine::Node* goal_marker(const WalkGoalMarkers& goals, const engine::Node& animal) {
    const engine::Node* goal = goals.nearest(animal.position());
    const engine::Node* zone = goal ? goals.zone_for(goal) : nullptr;
    for (const auto& m : goals.markers())
        if (const engine::Node* n = m.try_get(); n && n->active_self() && goals.zone_for(n) == zone) return n;
    return nullptr;
}

}  // namespace

void WalkFraming::late_update() {
    const engine::FollowCamera* follow = node().find<engine::FollowCamera>();
    engine::Camera* cam = node().find<engine::Camera>();
    const engine::Node* animal = follow ? follow->target.try_get() : nullptr;
    const WalkGoalMarkers* marks = goals.try_get();
    if (!follow || !cam || !animal || !marks) return;
    engine::Engine& engine = engine::Engine::current();
    const glm::ivec2 window = engine.system<engine::Input>().window_size();
    if (window.x <= 0 || window.y <= 0) return;
    const glm::vec2 screen(window);
    auto& ui = engine.system<engine::UiSystem>();
    std::vector<engine::ScreenBox> covered;
    for (const engine::ScreenBox& b : engine::live_controls(ui)) {
        bool passing = false;  // a hint that is up for a moment only
        for (const auto& n : ignore)
            for (const engine::Node* p = b.node; p && !passing; p = p->parent()) passing = p == n.try_get();
        if (!passing) covered.push_back(b);
    }
    engine::ScreenBox map_box;
    if (const engine::Node* m = minimap.try_get(); m && m->active_in_hierarchy() && engine::screen_box(ui, *m, map_box))
        covered.push_back(map_box);
    const engine::Node* ring = goal_marker(*marks, *animal);
    const glm::vec3 body = animal->position() + glm::vec3(0.0f, 0.6f, 0.0f);
    const glm::quat placed = node().rotation();
    const glm::vec3 side = placed * glm::vec3(1.0f, 0.0f, 0.0f);

    auto rotation_for = [&](glm::vec2 t) {
        return glm::angleAxis(glm::radians(t.y), glm::vec3(0.0f, 1.0f, 0.0f)) * glm::angleAxis(glm::radians(t.x), side) * placed;
    };
    // Whether a point shows clear of everything covered (a goal well out of view counts as clear;
    // the animal must be in view).
    auto clear = [&](const glm::vec3& world, bool must_show) {
        const glm::vec3 p = cam->world_to_screen(world, screen);
        glm::vec2 up(p.x, screen.y - p.y);
        const bool in_view = p.z > 0.0f && up.x >= 0.0f && up.y >= 0.0f && up.x <= screen.x && up.y <= screen.y;
        if (!in_view) {
            if (must_show) return false;
            // Just past an edge it comes into view at the edge next: it must be clear there too.
            const glm::vec2 reach = screen * 0.25f;
            if (p.z <= 0.0f || up.x < -reach.x || up.y < -reach.y || up.x > screen.x + reach.x || up.y > screen.y + reach.y)
                return true;
            up = glm::clamp(up, glm::vec2(0.0f), screen);
        }
        for (const engine::ScreenBox& b : covered)
            if (up.x > b.min.x - margin && up.x < b.max.x + margin && up.y > b.min.y - margin && up.y < b.max.y + margin)
                return false;
        return true;
    };
    auto fits = [&](glm::vec2 t) {
        node().set_rotation(rotation_for(t));
        return clear(body, true) && (!ring || clear(ring->position(), false));
    };
    // The nearest turn to `from` that frames both, if any within reach.
    auto nearest_fit = [&](glm::vec2 from) -> std::optional<glm::vec2> {
        if (fits(from)) return from;
        const int steps = static_cast<int>(2.0f * max_turn / step);
        for (int r = 1; r <= steps; ++r)
            for (int i = -r; i <= r; ++i)
                for (const glm::vec2& d : {glm::vec2(i, -r), glm::vec2(i, r), glm::vec2(-r, i), glm::vec2(r, i)}) {
                    const glm::vec2 t = from + d * step;
                    if (std::abs(t.x) <= max_turn && std::abs(t.y) <= max_turn && fits(t)) return t;
                }
        return std::nullopt;
    };
    if (animal != framed_) {
        turn_ = nearest_fit({0.0f, 0.0f}).value_or(glm::vec2(0.0f));  // a new walk starts framed
    } else if (fits(turn_)) {
        // Still framed: ease back towards no turn as far as it stays framed.
        const float k = 1.0f - std::exp(-ease * static_cast<float>(engine::Time::delta_time()));
        const glm::vec2 relaxed = turn_ * (1.0f - k);
        if (fits(relaxed)) turn_ = glm::length(relaxed) < 0.05f ? glm::vec2(0.0f) : relaxed;
    } else if (const std::optional<glm::vec2> t = nearest_fit(turn_)) {
        turn_ = *t;  // the nearest turn that frames both: a step or two from the last
    }
    framed_ = animal;
    node().set_rotation(rotation_for(turn_));
}

AT_REGISTER_AS(WalkFraming, "WalkFraming", s) {
    s.field("goals", &WalkFraming::goals);
    s.field("minimap", &WalkFraming::minimap);
    s.field("ignore", &WalkFraming::ignore);
    s.field("max_turn", &WalkFraming::max_turn);
    s.field("step", &WalkFraming::step);
    s.field("ease", &WalkFraming::ease);
    s.field("margin", &WalkFraming::margin);
}

}  // namespace game
