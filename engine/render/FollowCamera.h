#pragma once
// FollowCamera: keeps its node behind and above a target, smoothly, after every update
// (late_update), and looks a little ahead of it. "Behind" follows the target's heading
// (its yaw) with its own smoothing, so turns swing the camera round instead of snapping.
// Registered "FollowCamera":
//   target               the node to follow (nothing happens while unset)
//   distance, height     where the camera sits: this far behind, this high above
//   look_ahead           the camera aims this far in front of the target ...
//   look_height          ... and this high above it
//   smoothness           how quickly the position catches up, per second (0 = at once)
//   rotation_smoothness  how quickly the heading catches up, per second (0 = at once)
// The first frame with a target places the camera at once; snap() does that again.
// DriveCamera ("DriveCamera") is the same with values tuned for the truck: further back,
// higher, and a slower swing round.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class FollowCamera : public Behaviour {
public:
    Ref<Node> target;
    float distance = 6.0f;
    float height = 2.5f;
    float look_ahead = 2.0f;
    float look_height = 1.0f;
    float smoothness = 6.0f;
    float rotation_smoothness = 4.0f;

    void set_target(Node* node) { target.set(node); }
    // Jumps to the resting place behind the target on the next late_update.
    void snap() { placed_ = false; }

    void late_update() override;
    // One follow step of dt seconds (late_update uses the frame's scaled time).
    void follow(float dt);

private:
    bool placed_ = false;
    float yaw_ = 0.0f;  // radians; 0 looks along +Z
};

class DriveCamera : public FollowCamera {
public:
    DriveCamera() {
        distance = 11.0f;
        height = 4.5f;
        look_ahead = 4.0f;
        look_height = 1.2f;
        smoothness = 5.0f;
        rotation_smoothness = 2.5f;
    }
};

}  // namespace engine
