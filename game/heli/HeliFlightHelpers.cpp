/*
 * Small per-frame helpers that watch the helicopter and its loads and write a velocity, a label, a
 * spot's position or the arrow's target. The altimeter and the ground spot share
 * carried_or_helicopter() to choose the node they follow. The distance readout takes its goal from
 * the shared arrow, which HeliArrowGoal fills first and other code may change later.
 */
#include "game/heli/HeliFlightHelpers.h"

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/fx/ArrowTarget.h"
#include "game/state/Registration.h"

#include <glm/glm.hpp>

#include <cmath>
#include <string>

namespace game {

void HeliAirspace::fixed_update() {
    engine::Rigidbody& body = node().get<engine::Rigidbody>();
    glm::vec3 v = body.velocity();
    const glm::vec3 p = node().position();
    bool changed = false;
    // Only the climb is removed; a helicopter already above the ceiling is not pushed down.
    if (p.y > ceiling && v.y > 0.0f) {
        v.y = 0.0f;
        changed = true;
    }
    const glm::vec2 out(p.x - centre.x, p.z - centre.z);
    const float distance = glm::length(out);
    if (distance > radius) {
        const glm::vec2 dir = out / distance;
        // The dot product with the outward unit vector is the speed away from the centre. With dir
        // (1, 0) and a velocity of 5 in x and 3 in z it is 5; taking it off leaves 3 in z, so the
        // helicopter slides along the edge.
        const float outward = v.x * dir.x + v.z * dir.y;
        if (outward > 0.0f) {
            v.x -= outward * dir.x;
            v.z -= outward * dir.y;
            changed = true;
        }
    }
    if (changed) body.set_velocity(v);
}

void HeliArrowGoal::update() {
    // Setting the goal only once leaves the target free for the pick-up to change.
    if (done_) return;
    ArrowTarget* arrow = ArrowTarget::instance_.try_get();
    if (!arrow) return;  // the arrow has not started yet
    arrow->_target = goal.try_get();
    done_ = true;
}

const engine::Node& carried_or_helicopter(const engine::Ref<engine::Node>& helicopter,
                                          const engine::Array<engine::Ref<engine::Node>>& loads) {
    // List order decides if several loads are active. Without an active load the helicopter is
    // dereferenced, so that reference must be set.
    for (const auto& load : loads.items())
        if (const engine::Node* n = load.try_get(); n && n->active_in_hierarchy()) return *n;
    return *helicopter;
}

void HeliAltimeter::update() {
    if (engine::Time::time_scale() == 0.0) return;  // paused or over: the last height stays
    const engine::Node& probe = carried_or_helicopter(helicopter, loads);
    // The skid offset applies only when the helicopter itself is measured. At y 13.2 with skids
    // 1.2 and ground 0 the result is 12; a load is measured from its own node.
    const float bottom = probe.position().y - (&probe == helicopter.try_get() ? skids : 0.0f);
    const int metres = static_cast<int>(std::lround(std::max(0.0f, bottom - ground)));
    // The height is never below 0, so the initial -1000 makes the first reading get written.
    if (metres == shown_) return;
    shown_ = metres;
    label->set_text("ALT " + std::to_string(metres) + " m");
}

void HeliDistance::update() {
    if (engine::Time::time_scale() == 0.0) return;
    const ArrowTarget* arrow = ArrowTarget::instance_.try_get();
    const engine::Node* goal = arrow ? arrow->_target.try_get() : nullptr;
    bool carrying = false;
    for (const auto& load : loads.items()) carrying = carrying || (load && load.try_get()->active_in_hierarchy());
    std::string text;
    if (goal) {
        const glm::vec3 d = goal->position() - helicopter->position();
        const long metres = std::lround(glm::length(glm::vec2(d.x, d.z)));
        text = std::string(carrying ? "DROP-OFF " : "ANIMAL ") + std::to_string(metres) + " m";
    }
    // Without a goal the text is empty: this clears an earlier reading, but leaves the label's own
    // text alone if no goal was ever shown.
    if (text == shown_) return;
    shown_ = text;
    label->set_text(text);
}

AT_REGISTER_AS(HeliDistance, "HeliDistance", s) {
    s.field("helicopter", &HeliDistance::helicopter);
    s.field("loads", &HeliDistance::loads);
    s.field("label", &HeliDistance::label);
}

void HeliGroundSpot::late_update() {
    const glm::vec3 p = carried_or_helicopter(helicopter, loads).position();
    // Only x and z follow the node; the spot keeps the one fixed height, whatever lies below.
    spot->set_position(glm::vec3(p.x, ground, p.z));
}

AT_REGISTER_AS(HeliGroundSpot, "HeliGroundSpot", s) {
    s.field("helicopter", &HeliGroundSpot::helicopter);
    s.field("loads", &HeliGroundSpot::loads);
    s.field("spot", &HeliGroundSpot::spot);
    s.field("ground", &HeliGroundSpot::ground);
}

AT_REGISTER_AS(HeliAirspace, "HeliAirspace", s) {
    s.field("ceiling", &HeliAirspace::ceiling);
    s.field("radius", &HeliAirspace::radius);
    s.field("centre", &HeliAirspace::centre);
}
AT_REGISTER_AS(HeliArrowGoal, "HeliArrowGoal", s) { s.field("goal", &HeliArrowGoal::goal); }
AT_REGISTER_AS(HeliAltimeter, "HeliAltimeter", s) {
    s.field("helicopter", &HeliAltimeter::helicopter);
    s.field("loads", &HeliAltimeter::loads);
    s.field("label", &HeliAltimeter::label);
    s.field("ground", &HeliAltimeter::ground);
    s.field("skids", &HeliAltimeter::skids);
}

}  // namespace game
