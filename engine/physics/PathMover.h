#pragma once
// PathMover: moves its node along a list of points at `speed` (m/s), in physics steps:
// the nodes in `waypoints` (their world positions, read as they move), or else `points`
// (world positions). It starts toward the first point and, with `loop`, goes on from the
// last to the first for ever; without it, it stops at the last. With `face_direction` the
// node turns about the vertical axis toward where it moves and never tilts (at once, or
// at `turn_speed` degrees per second when that is above 0). A node with a Rigidbody is
// moved through move_position / move_rotation, so a kinematic body pushes what it meets.
// `pause` stops it where it is; `resume` goes on from there toward the same point.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace engine {

class PathMover : public Behaviour {
public:
    Array<Ref<Node>> waypoints;
    Array<glm::vec3> points;
    float speed = 5.0f;
    bool loop = true;
    bool face_direction = true;
    float turn_speed = 0.0f;

    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool paused() const { return paused_; }
    bool finished() const { return finished_; }
    // The point it is heading for.
    int target_index() const { return index_; }

    void fixed_update() override;

private:
    int point_count() const;
    glm::vec3 point(int i) const;

    int index_ = 0;
    bool paused_ = false;
    bool finished_ = false;
};

}  // namespace engine
