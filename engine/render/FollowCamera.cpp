#include "engine/render/FollowCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#if AT_RENDER_HAS_PHYSICS
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#endif

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// How quickly the boom reaches out again once a prop no longer blocks it, per second.
constexpr float kReleaseRate = 3.0f;
// How quickly the boom changes its reach when the view changes, per second.
constexpr float kViewChangeRate = 5.0f;
// The camera never comes closer to the pivot than this when props press it in.
constexpr float kMinBoom = 0.4f;

// The fraction of the way to close in dt at a rate per second (frame-rate independent).
float approach(float rate, float dt) { return rate <= 0.0f ? 1.0f : 1.0f - std::exp(-rate * dt); }

float wrap_angle(float a) {
    a = std::fmod(a + kPi, 2.0f * kPi);
    if (a < 0.0f) a += 2.0f * kPi;
    return a - kPi;
}

// One step of a critically damped spring pulling `offset` (value minus goal) to zero, exact
// for a goal that holds still over the step: no overshoot, no oscillation. A rate of r per
// second has the same lag behind a steadily moving goal as easing at r per second would.
template <typename T>
void critically_damped(T& offset, T& velocity, float rate, float dt) {
    if (rate <= 0.0f) {
        offset = T(0.0f);
        velocity = T(0.0f);
        return;
    }
    const float omega = 2.0f * rate;
    const T temp = (velocity + offset * omega) * dt;
    const float decay = std::exp(-omega * dt);
    velocity = (velocity - temp * omega) * decay;
    offset = (offset + temp) * decay;
}

}  // namespace

int FollowCamera::effective_view() const {
    if (view == High) return High;
    if (view == Cab && cab.try_get()) return Cab;
    return Chase;
}

void FollowCamera::late_update() { follow(static_cast<float>(Time::delta_time())); }

void FollowCamera::follow_cab(const Node& anchor) {
    Node& self = node();
    const glm::vec3 at = anchor.position();
    const glm::vec3 fwd = anchor.forward();
    glm::vec3 flat{fwd.x, 0.0f, fwd.z};
    if (glm::dot(flat, flat) < 1e-6f) flat = {std::sin(yaw_), 0.0f, std::cos(yaw_)};
    flat = glm::normalize(flat);
    yaw_ = std::atan2(flat.x, flat.z);
    self.set_position(at);
    // Along the road, a little down, as a driver sees it.
    self.look_at(at + flat * 12.0f - glm::vec3(0.0f, 1.2f, 0.0f));
}

void FollowCamera::follow(float dt) {
    Node* t = target.try_get();
    if (!t) return;

    const int v = effective_view();
    if (v == Cab) {
        follow_cab(*cab.try_get());
        in_cab_ = true;
        return;
    }
    if (in_cab_) {
        in_cab_ = false;
        placed_ = false;  // leave the cab at once
    }

    const glm::vec3 goal = t->position();
    const glm::vec3 fwd = t->forward();
    // The heading on the ground; a target looking straight up or down keeps the last one.
    const bool has_heading = fwd.x * fwd.x + fwd.z * fwd.z > 1e-6f;
    const float target_yaw = has_heading ? std::atan2(fwd.x, fwd.z) : yaw_;
    const float want_back = v == High ? high_distance : distance;
    const float want_up = v == High ? high_height : height;

    if (!placed_) {
        yaw_ = target_yaw;
        yaw_velocity_ = 0.0f;
        pivot_ = goal;
        pivot_velocity_ = glm::vec3(0.0f);
        boom_back_ = want_back;
        boom_up_ = want_up;
        pulled_ = -1.0f;
    } else {
        float yaw_offset = wrap_angle(yaw_ - target_yaw);
        critically_damped(yaw_offset, yaw_velocity_, rotation_smoothness, dt);
        yaw_ = wrap_angle(target_yaw + yaw_offset);
        glm::vec3 pivot_offset = pivot_ - goal;
        critically_damped(pivot_offset, pivot_velocity_, smoothness, dt);
        pivot_ = goal + pivot_offset;
        const float k = approach(kViewChangeRate, dt);
        boom_back_ += (want_back - boom_back_) * k;
        boom_up_ += (want_up - boom_up_) * k;
    }

    const glm::vec3 heading{std::sin(yaw_), 0.0f, std::cos(yaw_)};
    const glm::vec3 eye_pivot = pivot_ + glm::vec3(0.0f, look_height, 0.0f);
    const glm::vec3 boom = -heading * boom_back_ + glm::vec3(0.0f, boom_up_ - look_height, 0.0f);
    const float full = glm::length(boom);
    glm::vec3 at = pivot_ + boom + glm::vec3(0.0f, look_height, 0.0f);
    boom_length_ = full;
    if (collide && full > 1e-4f) {
        const glm::vec3 dir = boom / full;
        const float clear = clear_length(eye_pivot, dir, full);
        // In at once when a prop comes closer, so no frame shows it from inside; out smoothly.
        float reach = pulled_ < 0.0f ? full : pulled_;
        if (clear < reach)
            reach = clear;
        else
            reach += (clear - reach) * (placed_ ? approach(kReleaseRate, dt) : 1.0f);
        if (reach > full - 0.01f) {
            reach = full;
            pulled_ = -1.0f;
        } else {
            pulled_ = reach;
        }
        boom_length_ = reach;
        at = eye_pivot + dir * reach;
    }
    placed_ = true;
    Node& self = node();
    self.set_position(at);
    self.look_at(pivot_ + heading * look_ahead + glm::vec3(0.0f, look_height, 0.0f));
}

float FollowCamera::clear_length(const glm::vec3& pivot, const glm::vec3& dir, float length) const {
#if AT_RENDER_HAS_PHYSICS
    Engine* e = const_cast<Node&>(node()).engine();
    PhysicsWorld* world = e ? e->find_system<PhysicsWorld>() : nullptr;
    if (!world) return length;
    const Node* skip = target.try_get();
    glm::vec3 side = glm::cross(dir, glm::vec3(0.0f, 1.0f, 0.0f));
    if (glm::dot(side, side) < 1e-6f) side = glm::vec3(1.0f, 0.0f, 0.0f);
    side = glm::normalize(side);
    const glm::vec3 up = glm::cross(side, dir);
    const float r = std::max(collision_radius, 0.0f);
    const glm::vec3 offsets[] = {glm::vec3(0.0f), side * r, -side * r, up * r, -up * r};
    float nearest = length;
    for (const glm::vec3& o : offsets) {
        glm::vec3 from = pivot + o;
        float travelled = 0.0f;
        // Bodies (animals, cars, the truck unless listed) are looked through: step past them
        // and go on.
        for (int tries = 0; tries < 6 && travelled < nearest; ++tries) {
            const auto hit = world->raycast(from, dir, nearest - travelled, false, skip);
            if (!hit) break;
            const Rigidbody* body = hit->rigidbody();
            const bool solid_body = body && std::any_of(solid_bodies.begin(), solid_bodies.end(),
                                                        [&](const Ref<Node>& n) { return n == &body->node(); });
            if (body && !solid_body) {
                const float step = hit->distance + 0.05f;
                travelled += step;
                from += dir * step;
                continue;
            }
            nearest = std::min(nearest, travelled + hit->distance);
            break;
        }
    }
    if (nearest >= length) return length;
    return std::max(nearest - r, kMinBoom);
#else
    (void)pivot;
    (void)dir;
    return length;
#endif
}

AT_REGISTER(FollowCamera, s) {
    s.field("target", &FollowCamera::target);
    s.field("distance", &FollowCamera::distance);
    s.field("height", &FollowCamera::height);
    s.field("high_distance", &FollowCamera::high_distance);
    s.field("high_height", &FollowCamera::high_height);
    s.field("look_ahead", &FollowCamera::look_ahead);
    s.field("look_height", &FollowCamera::look_height);
    s.field("smoothness", &FollowCamera::smoothness);
    s.field("rotation_smoothness", &FollowCamera::rotation_smoothness);
    s.field("view", &FollowCamera::view);
    s.field("cab", &FollowCamera::cab);
    s.field("collide", &FollowCamera::collide);
    s.field("solid_bodies", &FollowCamera::solid_bodies);
    s.field("collision_radius", &FollowCamera::collision_radius);
    s.op("snap", &FollowCamera::snap);
}

AT_REGISTER(DriveCamera, s) { s.base<FollowCamera>(); }

}  // namespace engine
