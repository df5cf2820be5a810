#include "game/fx/Guidance.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "game/fx/Helpers.h"
#include "game/state/Registration.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

const engine::Node* controlled_node(const engine::Node& truck, const engine::FollowCamera* follow_camera) {
    if (follow_camera && follow_camera->is_active_and_enabled())
        if (const engine::Node* walked = follow_camera->target.try_get()) return walked;
    return &truck;
}

// --- GuidePointer ------------------------------------------------------------------------------

void GuidePointer::start() { node().detach(); }  // placed in world space every frame

const engine::Node* GuidePointer::goal() const {
    const ArrowTarget* a = arrow.try_get();
    if (!a) a = ArrowTarget::instance_.try_get();
    return a ? a->_target.try_get() : nullptr;
}

void GuidePointer::late_update() {
    const engine::Node* focus = controlled_node(*truck, follow_camera.try_get());
    const engine::Node* target = goal();
    const bool walked = focus != &truck.get();
    const float bob = 0.25f * static_cast<float>(std::sin(engine::Time::time() * 3.0));
    const glm::vec3 at = focus->position() + glm::vec3(0.0f, (walked ? walk_height : height) + bob, 0.0f);
    node().set_position(at);
    if (!target) return;
    glm::vec3 flat = target->position() - at;
    flat.y = 0.0f;
    if (glm::length(flat) < 0.5f) return;  // on the goal: keep the last direction
    const glm::vec3 dir = glm::normalize(glm::normalize(flat) + glm::vec3(0.0f, rise, 0.0f));
    // The arrow's flat side turns to the camera as far as its direction allows.
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (const engine::Camera* cam = engine::Camera::main()) {
        const glm::vec3 to_cam = cam->node().position() - at;
        const glm::vec3 side = to_cam - glm::dot(to_cam, dir) * dir;
        if (glm::length(side) > 1e-3f) up = glm::normalize(side);
        if (up.y < 0.0f) up = -up;  // never upside down
    }
    if (std::abs(glm::dot(dir, up)) > 0.999f) return;
    node().set_rotation(glm::quatLookAtLH(dir, up));
}

// --- WalkGoalMarkers ---------------------------------------------------------------------------

void WalkGoalMarkers::start() {
    marker->set_active(false);
    for (engine::Component* c : engine::Engine::current().ordered_components())
        if (std::find(goal_types.begin(), goal_types.end(), c->type_name()) != goal_types.end())
            if (std::none_of(zones_.begin(), zones_.end(), [&](const auto& z) { return z == &c->node(); }))
                zones_.emplace_back(&c->node());
}

int WalkGoalMarkers::shown() const {
    return static_cast<int>(std::count_if(copies_.begin(), copies_.end(), [](const auto& m) {
        const engine::Node* n = m.try_get();
        return n && n->active_self();
    }));
}

void WalkGoalMarkers::update() {
    const bool walk_on = std::any_of(walking.begin(), walking.end(), [](const auto& w) {
        const engine::Node* n = w.try_get();
        return n && n->active_in_hierarchy();
    });
    const float beat = 1.0f + 0.18f * static_cast<float>(std::sin(engine::Time::time() * pulse * 6.2831853));
    std::size_t used = 0;
    if (walk_on)
        for (const auto& z : zones_) {
            const engine::Node* zone = z.try_get();
            if (!zone || !zone->active_in_hierarchy()) continue;
            if (used == copies_.size()) {
                engine::Node& copy = engine::Engine::current().scene()->add_root(marker->clone());
                copy.set_name(marker->name());
                copies_.emplace_back(&copy);
            }
            engine::Node* m = copies_[used++].try_get();
            if (!m) continue;
            m->set_position(zone->position());
            m->local_scale = glm::vec3(beat, 1.0f, beat);
            m->set_active(true);
        }
    for (std::size_t i = used; i < copies_.size(); ++i)
        if (engine::Node* m = copies_[i].try_get()) m->set_active(false);
}

AT_REGISTER_AS(GuidePointer, "GuidePointer", s) {
    s.field("truck", &GuidePointer::truck);
    s.field("follow_camera", &GuidePointer::follow_camera);
    s.field("arrow", &GuidePointer::arrow);
    s.field("height", &GuidePointer::height);
    s.field("walk_height", &GuidePointer::walk_height);
    s.field("rise", &GuidePointer::rise);
}

AT_REGISTER_AS(WalkGoalMarkers, "WalkGoalMarkers", s) {
    s.field("walking", &WalkGoalMarkers::walking);
    s.field("goal_types", &WalkGoalMarkers::goal_types);
    s.field("marker", &WalkGoalMarkers::marker);
    s.field("pulse", &WalkGoalMarkers::pulse);
}

}  // namespace game
