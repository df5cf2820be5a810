/*
 * Advances a node along its path by one physics step at a time. Each step spends a distance budget
 * walking from point to point, then turns the last heading into a yaw, and hands the result to the
 * Rigidbody if there is one or to the node itself.
 */
#include "engine/physics/PathMover.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

namespace engine {

int PathMover::point_count() const {
    return waypoints.empty() ? points.length() : waypoints.length();
}

glm::vec3 PathMover::point(int i) const {
    return waypoints.empty() ? points[i] : waypoints[i].get().position();
}

void PathMover::fixed_update() {
    const int count = point_count();
    if (paused_ || finished_ || count == 0) return;
    // The list can shrink between steps, so a stale index restarts at the first point.
    if (index_ >= count) index_ = 0;
    Rigidbody* rb = node().find<Rigidbody>();
    glm::vec3 pos = rb ? rb->position() : node().position();
    // At speed 5 and a step of 0.02 s the budget is 0.1 m. The loop below runs at most count + 1
    // times, because coinciding points use up no budget and would otherwise loop for ever.
    float budget = speed * static_cast<float>(Time::fixed_delta_time());
    glm::vec3 heading(0.0f);
    // Walk along the path as far as this step reaches, past points it arrives at.
    for (int guard = 0; guard <= count && budget > 0.0f; ++guard) {
        const glm::vec3 to = point(index_) - pos;
        const float d = glm::length(to);
        // The budget is above 0 here, so d is too and the division holds.
        if (d > budget) {
            pos += to / d * budget;
            heading = to;
            break;
        }
        pos += to;
        budget -= d;
        if (d > 1e-6f) heading = to;
        if (++index_ >= count) {
            if (!loop) {
                // Stays on the last point, so target_index() remains a valid index.
                index_ = count - 1;
                finished_ = true;
                break;
            }
            index_ = 0;
        }
    }
    glm::quat rot = rb ? rb->rotation() : node().rotation();
    heading.y = 0.0f;
    if (face_direction && glm::length(heading) > 1e-6f) {
        float yaw = std::atan2(heading.x, heading.z);
        if (turn_speed > 0.0f) {
            const glm::vec3 fwd = rot * glm::vec3(0, 0, 1);
            const float now = std::atan2(fwd.x, fwd.z);
            // Wraps the difference so the turn takes the short way: from 170 to -170 degrees is
            // +20, not -340.
            const float diff = std::remainder(yaw - now, 2.0f * glm::pi<float>());
            const float step = glm::radians(turn_speed) * static_cast<float>(Time::fixed_delta_time());
            yaw = now + glm::clamp(diff, -step, step);
        }
        rot = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    }
    if (rb) {
        rb->move_position(pos);
        if (face_direction) rb->move_rotation(rot);
    } else {
        node().set_position(pos);
        if (face_direction) node().set_rotation(rot);
    }
}

AT_REGISTER(PathMover, s) {
    s.field("waypoints", &PathMover::waypoints);
    s.field("points", &PathMover::points);
    s.field("speed", &PathMover::speed);
    s.field("loop", &PathMover::loop);
    s.field("face_direction", &PathMover::face_direction);
    s.field("turn_speed", &PathMover::turn_speed);
    s.op("pause", &PathMover::pause);
    s.op("resume", &PathMover::resume);
}

}  // namespace engine
