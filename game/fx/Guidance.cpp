/*
 * Keeps a pool of marker copies in step with the goal zones and works out where a walked animal
 * should head. start() gathers the zones once; update() gives each active zone the next copy and
 * records that zone at the same index in `marked_`. nearest() and zone_for() rely on this pairing
 * to get from a copy back to its zone, so they answer for the markers as the last update() left
 * them.
 */
#include "game/fx/Guidance.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "game/state/Registration.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

// Falls back to the truck when there is no camera, when it is off or when its target is empty, so
// the result is never null.
const engine::Node* controlled_node(const engine::Node& truck, const engine::FollowCamera* follow_camera) {
    if (follow_camera && follow_camera->is_active_and_enabled())
        if (const engine::Node* walked = follow_camera->target.try_get()) return walked;
    return &truck;
}

// --- WalkGoalMarkers ---------------------------------------------------------------------------

void WalkGoalMarkers::start() {
    marker->set_active(false);
    // Kept from the template, because outline() overwrites the Ring's scale on the copies.
    if (const engine::Node* ring = marker->find_child("Ring")) ring_size_ = {ring->local_scale.x, ring->local_scale.z};
    // A node that carries two goal components is entered once, otherwise it would get two markers
    // on the same spot.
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

namespace {
// Height is left out, so a zone up on the bed measures the same as the ground beneath it.
float ground_distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The middle of the bottom of a zone's box (where it meets the ground), or the zone's place.
glm::vec3 ground_centre(const engine::Node& zone) {
    const auto* box = zone.find<engine::BoxCollider>();
    if (!box) return zone.position();
    const glm::vec3 bottom(box->center.x, box->center.y - box->size.y * 0.5f, box->center.z);
    // The box is given in the zone's own space, so the world matrix brings in the zone's scale,
    // turn and place. A centre at y 1 with height 2 gives a bottom at y 0.
    return glm::vec3(zone.world_matrix() * glm::vec4(bottom, 1.0f));
}
}  // namespace

const engine::Node* WalkGoalMarkers::foot_for(const engine::Node& zone) const {
    const engine::Node* foot = ramp_foot.try_get();
    if (!foot || !foot->active_in_hierarchy() || !foot->parent()) return nullptr;
    // The foot's parent stands for the truck here. With a reach of 4, a zone 3 m from it is on the
    // bed, and one 5 m away is reached over the ground.
    return ground_distance(zone.position(), foot->parent()->position()) <= bed_reach ? foot : nullptr;
}

const engine::Node* WalkGoalMarkers::nearest(const glm::vec3& from) const {
    const engine::Node* best = nullptr;
    float best_d = 0.0f;
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        const engine::Node* n = copies_[i].try_get();
        if (!n || !n->active_self()) continue;
        const engine::Node* zone = i < marked_.size() ? marked_[i].try_get() : nullptr;
        if (const engine::Node* foot = zone ? foot_for(*zone) : nullptr) {
            // In the ramp's frame (the truck's): the strip from the foot to the bed, ramp-wide.
            const engine::Node& ramp = *foot->parent();
            const glm::vec3 local = glm::inverse(ramp.rotation()) * (from - ramp.position());
            const glm::vec3 foot_local = foot->local_position;
            // The foot lies at negative z and the bed at 0. A foot at z -3 with a radius of 1.6
            // gives a strip from -4.6 to 0.
            const bool on_ramp = local.z >= foot_local.z - foot_radius && local.z <= 0.0f &&
                                 std::abs(local.x - foot_local.x) <= ramp_half_width;
            // To the foot first; at the foot or on the ramp, up onto the bed.
            n = on_ramp || ground_distance(from, foot->position()) <= foot_radius ? zone : foot;
        }
        // Measured to the place the animal must head for next, so a zone on the bed competes by
        // its foot until the animal reaches the ramp. On a tie the earlier marker wins.
        const float d = ground_distance(n->position(), from);
        if (!best || d < best_d) {
            best = n;
            best_d = d;
        }
    }
    return best;
}

const engine::Node* WalkGoalMarkers::zone_for(const engine::Node* goal) const {
    for (std::size_t i = 0; i < copies_.size() && i < marked_.size(); ++i) {
        const engine::Node* n = copies_[i].try_get();
        if (!n || !n->active_self()) continue;
        const engine::Node* zone = marked_[i].try_get();
        // The foot also counts as a match, since nearest() may have returned it in place of the
        // marker. When several zones share one foot, the first shown one is taken.
        if (n == goal || (zone && goal && goal == foot_for(*zone))) return zone;
    }
    // A goal that is already a zone, or null, passes through unchanged.
    return goal;
}

void WalkGoalMarkers::outline(engine::Node& copy, const engine::Node* zone) const {
    engine::Node* ring = copy.find_child("Ring");
    engine::Node* inner = copy.find_child("Inner");
    const engine::BoxCollider* box = zone ? zone->find<engine::BoxCollider>() : nullptr;
    glm::vec2 size = ring_size_;  // a zone without a box: the template's own
    if (box) {
        // The absolute value keeps the size positive for a mirrored zone.
        const glm::vec3 s = box->size * glm::abs(zone->lossy_scale());
        size = {s.x, s.z};
    }
    if (ring) ring->local_scale = glm::vec3(size.x, ring->local_scale.y, size.y);
    // The rim comes off both sides: a width of 3.4 with a rim of 0.25 leaves 2.9. The floor of 0.1
    // keeps Inner from shrinking to nothing or flipping in a narrow zone.
    if (inner) inner->local_scale = glm::vec3(std::max(size.x - 2.0f * rim, 0.1f), inner->local_scale.y, std::max(size.y - 2.0f * rim, 0.1f));
}

void WalkGoalMarkers::update() {
    const bool walk_on = std::any_of(walking.begin(), walking.end(), [](const auto& w) {
        const engine::Node* n = w.try_get();
        return n && n->active_in_hierarchy();
    });
    // The outline pulses inwards, so at its widest it is the zone's own outline.
    const float beat = 1.0f - 0.04f * (1.0f + static_cast<float>(std::sin(engine::Time::time() * pulse * 6.2831853)));
    std::size_t used = 0;
    if (walk_on)
        for (const auto& z : zones_) {
            const engine::Node* zone = z.try_get();
            if (!zone || !zone->active_in_hierarchy()) continue;
            // A copy is made only when more zones are active than there are copies; otherwise the
            // earlier ones are used again.
            if (used == copies_.size()) {
                engine::Node& copy = engine::Engine::current().scene()->add_root(marker->clone());
                copy.set_name(marker->name());
                copies_.emplace_back(&copy);
            }
            // Written even if the copy at this index is gone, so both lists stay aligned.
            if (marked_.size() < used + 1) marked_.resize(used + 1);
            marked_[used] = z;
            engine::Node* m = copies_[used++].try_get();
            if (!m) continue;
            // The outline stands where the zone takes the animal (on the bed, too: the way
            // leads round to the ramp's foot and up, but the goal is drawn where it is).
            m->set_position(ground_centre(*zone));
            m->set_rotation(zone->rotation());
            // Runs between 0.92 and 1. It scales the whole marker, on top of the sizes outline()
            // gives Ring and Inner.
            m->local_scale = glm::vec3(beat, 1.0f, beat);
            outline(*m, zone);
            m->set_active(true);
            const engine::Camera* cam = engine::Camera::main();
            // Without a main camera the tall parts stay visible.
            const bool near = cam && ground_distance(cam->node().position(), m->position()) < clear_near;
            for (const char* tall : {"Beam", "Chevron"})
                if (engine::Node* part = m->find_child(tall); part && part->active_self() == near) part->set_active(!near);
        }
    // Copies left over are hidden and kept for later. When no walk is on, `used` is still 0, so
    // this hides them all.
    for (std::size_t i = used; i < copies_.size(); ++i)
        if (engine::Node* m = copies_[i].try_get()) m->set_active(false);
}

AT_REGISTER_AS(WalkGoalMarkers, "WalkGoalMarkers", s) {
    s.field("walking", &WalkGoalMarkers::walking);
    s.field("goal_types", &WalkGoalMarkers::goal_types);
    s.field("marker", &WalkGoalMarkers::marker);
    s.field("pulse", &WalkGoalMarkers::pulse);
    s.field("ramp_foot", &WalkGoalMarkers::ramp_foot);
    s.field("bed_reach", &WalkGoalMarkers::bed_reach);
    s.field("foot_radius", &WalkGoalMarkers::foot_radius);
    s.field("ramp_half_width", &WalkGoalMarkers::ramp_half_width);
    s.field("clear_near", &WalkGoalMarkers::clear_near);
    s.field("rim", &WalkGoalMarkers::rim);
}

}  // namespace game
