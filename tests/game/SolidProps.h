#pragma once
// The solid, unmoving shapes of a loaded scene as the truck meets them: every enabled collider
// that is not a trigger, belongs to no body and stands above the ground, with a test whether a
// point lies inside it. Boxes are exact; other shapes count by their bounding box.
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace test {

struct SolidShape {
    std::string path;
    glm::mat4 to_local{1.0f};  // world to the shape's own frame (unscaled: metres)
    glm::vec3 low{0.0f}, high{0.0f};  // the shape's extent in that frame
    float bottom = 0.0f, top = 0.0f;  // world heights

    bool contains(const glm::vec3& p, float margin = 0.0f) const {
        const glm::vec3 l = glm::vec3(to_local * glm::vec4(p, 1.0f));
        return l.x >= low.x - margin && l.x <= high.x + margin && l.y >= low.y - margin && l.y <= high.y + margin &&
               l.z >= low.z - margin && l.z <= high.z + margin;
    }
};

// The node's world pose without its scale.
inline glm::mat4 unscaled_pose(const engine::Node& node) {
    return glm::translate(glm::mat4(1.0f), node.position()) * glm::mat4_cast(node.rotation());
}

inline std::vector<SolidShape> solid_props(engine::Engine& engine, const std::vector<std::string>& skip_prefixes) {
    std::vector<SolidShape> out;
    for (engine::Component* c : engine.ordered_components()) {
        auto* collider = dynamic_cast<engine::Collider*>(c);
        if (!collider || collider->is_trigger || !collider->enabled() || !collider->node().active_in_hierarchy()) continue;
        if (collider->attached_rigidbody()) continue;  // the truck, the animals, the traffic
        const engine::Node& node = collider->node();
        const std::string path = node.path();
        bool skipped = false;
        for (const std::string& prefix : skip_prefixes) skipped = skipped || path.rfind(prefix, 0) == 0;
        if (skipped) continue;
        SolidShape s;
        s.path = path;
        const glm::vec3 scale = glm::abs(node.lossy_scale());
        if (auto* box = dynamic_cast<engine::BoxCollider*>(collider)) {
            s.to_local = glm::inverse(unscaled_pose(node));
            s.low = (box->center - box->size * 0.5f) * scale;
            s.high = (box->center + box->size * 0.5f) * scale;
        } else {
            // Any other shape: its axis-aligned bounds in the world.
            std::unique_ptr<btCollisionShape> shape = collider->make_shape(scale);
            const glm::vec3 p = node.position() + node.rotation() * (collider->center * scale);
            const glm::quat q = node.rotation();
            btTransform t(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
            btVector3 lo, hi;
            shape->getAabb(t, lo, hi);
            s.low = {lo.x(), lo.y(), lo.z()};
            s.high = {hi.x(), hi.y(), hi.z()};
        }
        // World heights from the eight corners.
        const glm::mat4 to_world = glm::inverse(s.to_local);
        s.bottom = 1e9f;
        s.top = -1e9f;
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner{(i & 1) ? s.high.x : s.low.x, (i & 2) ? s.high.y : s.low.y, (i & 4) ? s.high.z : s.low.z};
            const float y = (to_world * glm::vec4(corner, 1.0f)).y;
            s.bottom = std::min(s.bottom, y);
            s.top = std::max(s.top, y);
        }
        if (s.top < 0.15f) continue;  // the ground and what lies flat in it
        out.push_back(std::move(s));
    }
    return out;
}

// The first solid shape that a point at one of the truck's body heights lies in, or null.
inline const SolidShape* solid_at(const std::vector<SolidShape>& solids, glm::vec2 ground, float margin = 0.0f) {
    for (const SolidShape& s : solids)
        for (float y : {0.4f, 1.0f, 1.8f})
            if (s.contains({ground.x, y, ground.y}, margin)) return &s;
    return nullptr;
}

}  // namespace test
