/*
 * Places a floating arrow each frame and turns it towards the next place to go. goal picks the
 * destination, aim turns it into a ground point, by way of the minimap's route when there is one,
 * and late_update does the placing and turning. Truck or animal is decided by controlled_node, and
 * the walking values apply when its answer is not the truck.
 */
#include "game/hud/GuidePointer.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/MeshRenderer.h"
#include "game/fx/Guidance.h"
#include "game/fx/ArrowTarget.h"
#include "game/hud/Minimap.h"
#include "game/state/Registration.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <vector>

namespace game {

void GuidePointer::start() { node().detach(); }  // placed in world space every frame

// The order of choice is the nearest marked zone while walking, then the arrow set in the field,
// then the shared arrow instance. A walker with no marked zone falls through to the arrows.
const engine::Node* GuidePointer::goal() const {
    const engine::Node* focus = controlled_node(*truck, follow_camera.try_get());
    if (const WalkGoalMarkers* w = walk_goals.try_get(); w && focus != &truck.get())
        if (const engine::Node* zone = w->nearest(focus->position())) return zone;
    const ArrowTarget* a = arrow.try_get();
    if (!a) a = ArrowTarget::instance_.try_get();
    return a ? a->_target.try_get() : nullptr;
}

// The result holds world x and z, so its y component is a world z. A route of fewer than two
// points has no direction to follow, and the goal's own position is used instead.
std::optional<glm::vec2> GuidePointer::aim() const {
    const engine::Node* target = goal();
    if (!target) return std::nullopt;
    const engine::Node* focus = controlled_node(*truck, follow_camera.try_get());
    const bool walked = focus != &truck.get();
    if (const Minimap* m = minimap.try_get(); m && m->has_goal() && m->route().points.size() >= 2)
        return m->lead_point(walked ? walk_lead : lead);  // along the road, or round the fences
    const glm::vec3 p = target->position();
    return glm::vec2(p.x, p.z);
}

namespace {

// The highest point of the unit meshes drawn at and under a node, in world space.
float drawn_top(const engine::Node& top) {
    // Starting from the node's own height gives a usable answer when no mesh is drawn under it.
    float y = top.position().y;
    std::vector<const engine::Node*> stack{&top};
    while (!stack.empty()) {
        const engine::Node* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->children()) stack.push_back(c.get());
        if (!n->active_in_hierarchy() || !n->find<engine::MeshRenderer>()) continue;
        // The three low bits of k choose the signs of a corner: k = 5 is (+0.5, -0.5, +0.5).
        // Taking all eight corners through the world matrix keeps the top right for a tilted or
        // scaled mesh.
        const glm::mat4 m = n->world_matrix();
        for (int k = 0; k < 8; ++k)
            y = std::max(y, (m * glm::vec4((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f, 1.0f)).y);
    }
    return y;
}

}  // namespace

void GuidePointer::late_update() {
    const engine::Node* focus = controlled_node(*truck, follow_camera.try_get());
    const bool walked = focus != &truck.get();
    const float bob = 0.25f * static_cast<float>(std::sin(engine::Time::time() * 3.0));
    // Over an animal it floats clear of the animal's head, however tall the animal is drawn.
    const float above = walked ? std::max(walk_height, drawn_top(*focus) - focus->position().y + walk_clearance) : height;
    // With the default values, an animal drawn 2 m high gives max(2.6, 2.0 + 0.9) = 2.9 m, and one
    // drawn 1.2 m high stays at the minimum of 2.6 m.
    glm::vec3 at = focus->position() + glm::vec3(0.0f, above + bob, 0.0f);
    const engine::Camera* view = engine::Camera::main();
    // From the cab the pointer over the roof is out of sight: it floats ahead of the windscreen.
    const engine::FollowCamera* eye = view ? view->node().find<engine::FollowCamera>() : nullptr;
    const bool from_cab = !walked && eye && eye->effective_view() == engine::FollowCamera::Cab;
    if (from_cab) {
        glm::vec3 ahead = truck->rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
        ahead.y = 0.0f;
        // A truck standing on its nose has almost no level forward direction, and normalizing that
        // would divide by nearly zero.
        if (glm::length(ahead) > 1e-3f) ahead = glm::normalize(ahead);
        at = view->node().position() + ahead * cab_ahead + glm::vec3(0.0f, cab_above + bob * 0.4f, 0.0f);
    }
    // Position and scale are set before the early returns below, so the arrow keeps following even
    // when it has no new direction.
    node().set_position(at);
    node().local_scale = glm::vec3(walked ? walk_scale : from_cab ? cab_scale : 1.0f);
    // The children are hidden and not this node, which leaves it active to bring them back once
    // the camera has moved away.
    const bool in_the_way = view && glm::distance(view->node().position(), at) < clear_near;
    for (const auto& part : node().children())
        if (part->active_self() == in_the_way) part->set_active(!in_the_way);
    const std::optional<glm::vec2> to = aim();
    if (!to) return;
    glm::vec3 flat(to->x - at.x, 0.0f, to->y - at.z);
    if (glm::length(flat) < 0.5f) return;  // on the spot: keep the last direction
    // The flat direction has length 1, so rise is the slope itself: 0.9 tips the arrow up by about
    // 42 degrees.
    const glm::vec3 dir = glm::normalize(glm::normalize(flat) + glm::vec3(0.0f, rise, 0.0f));
    // The arrow's flat side turns to the camera as far as its direction allows.
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (const engine::Camera* cam = engine::Camera::main()) {
        const glm::vec3 to_cam = cam->node().position() - at;
        // Taking away the part of to_cam that lies along dir leaves the part at right angles to
        // it, which can serve as the up vector. When the camera looks right along the arrow
        // nothing is left, and world up stays.
        const glm::vec3 side = to_cam - glm::dot(to_cam, dir) * dir;
        if (glm::length(side) > 1e-3f) up = glm::normalize(side);
        if (up.y < 0.0f) up = -up;  // never upside down
    }
    // With up almost parallel to dir the look-at rotation is undefined, so the last one is kept.
    if (std::abs(glm::dot(dir, up)) > 0.999f) return;
    node().set_rotation(glm::quatLookAtLH(dir, up));
}

AT_REGISTER_AS(GuidePointer, "GuidePointer", s) {
    s.field("truck", &GuidePointer::truck);
    s.field("follow_camera", &GuidePointer::follow_camera);
    s.field("arrow", &GuidePointer::arrow);
    s.field("minimap", &GuidePointer::minimap);
    s.field("walk_goals", &GuidePointer::walk_goals);
    s.field("height", &GuidePointer::height);
    s.field("walk_height", &GuidePointer::walk_height);
    s.field("walk_clearance", &GuidePointer::walk_clearance);
    s.field("walk_scale", &GuidePointer::walk_scale);
    s.field("lead", &GuidePointer::lead);
    s.field("walk_lead", &GuidePointer::walk_lead);
    s.field("rise", &GuidePointer::rise);
    s.field("clear_near", &GuidePointer::clear_near);
    s.field("cab_ahead", &GuidePointer::cab_ahead);
    s.field("cab_above", &GuidePointer::cab_above);
    s.field("cab_scale", &GuidePointer::cab_scale);
}

}  // namespace game
