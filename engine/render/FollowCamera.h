#pragma once
// FollowCamera: keeps its node behind and above a target after every update (late_update),
// and looks a little ahead of it. The camera hangs on a boom from a pivot that trails the
// target; both the pivot and the boom's heading follow the target through critically damped
// springs, so the camera settles behind the target's heading without overshooting and never
// swings wide round it: it stays on the line behind the (smoothed) heading at all times.
//
// Three views (`view`):
//   0 chase  behind and above, `distance` back and `height` up
//   1 high   a view from above, `high_distance` back and `high_height` up
//   2 cab    fixed to the `cab` node, looking along its heading; without `cab`, chase
// Changing the view moves the boom smoothly; the cab view is entered and left at once.
//
// Solid props do not come between the camera and its target: the boom is cast from the
// pivot towards the camera with a few parallel rays (a thin sphere) against solid colliders
// that have no rigid body (the level's props and walls; the truck, animals and cars are
// bodies and are left out), and the camera is pulled in in front of the nearest hit. It
// moves back out smoothly once the way is clear.
//
// Registered "FollowCamera":
//   target                      the node to follow (nothing happens while unset)
//   distance, height            chase view: this far behind, this high above
//   high_distance, high_height  high view
//   look_ahead, look_height     the camera aims this far in front of the target, this high
//   smoothness                  how quickly the pivot catches up, per second (0 = at once)
//   rotation_smoothness         how quickly the heading catches up, per second (0 = at once)
//   view, cab                   see above
//   collide, collision_radius   keep clear of solid props (default off: the component also
//                               carries loads that ride on the truck; 0.3 m)
//   solid_bodies                bodies that count as props too (the parked truck beside a
//                               walked animal); other bodies are looked through
// The first frame with a target places the camera at once; snap() does that again.
// DriveCamera ("DriveCamera") is the same with values tuned for the truck: further back,
// higher, and a slower swing round.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace engine {

class FollowCamera : public Behaviour {
public:
    enum View : int { Chase = 0, High = 1, Cab = 2 };
    static constexpr int kViewCount = 3;

    Ref<Node> target;
    float distance = 6.0f;
    float height = 2.5f;
    float high_distance = 4.0f;
    float high_height = 9.0f;
    float look_ahead = 2.0f;
    float look_height = 1.0f;
    float smoothness = 6.0f;
    float rotation_smoothness = 4.0f;
    int view = Chase;
    Ref<Node> cab;
    bool collide = false;
    float collision_radius = 0.3f;
    Array<Ref<Node>> solid_bodies;

    void set_target(Node* node) { target.set(node); }
    // Jumps to the resting place behind the target on the next late_update.
    void snap() { placed_ = false; }
    // The view in use: cab only when a cab node is set; anything out of range is chase.
    int effective_view() const;
    void set_view(int v) { view = v; }

    void late_update() override;
    // One follow step of dt seconds (late_update uses the frame's scaled time).
    void follow(float dt);

    // How far the boom currently reaches from the pivot (after pulling in for props).
    float boom_length() const { return boom_length_; }

private:
    // The boom length left free by solid props between the pivot and the wanted place.
    float clear_length(const glm::vec3& pivot, const glm::vec3& dir, float length) const;
    void follow_cab(const Node& anchor);

    bool placed_ = false;
    bool in_cab_ = false;
    glm::vec3 pivot_{0.0f};
    glm::vec3 pivot_velocity_{0.0f};
    float yaw_ = 0.0f;  // radians; 0 looks along +Z
    float yaw_velocity_ = 0.0f;
    float boom_back_ = 0.0f;  // the boom's current reach behind and above the pivot
    float boom_up_ = 0.0f;
    float boom_length_ = 0.0f;
    float pulled_ = -1.0f;  // the boom length left by props last frame; < 0 when unobstructed
};

class DriveCamera : public FollowCamera {
public:
    DriveCamera() {
        distance = 11.0f;
        height = 4.5f;
        high_distance = 8.0f;
        high_height = 18.0f;
        look_ahead = 4.0f;
        look_height = 1.2f;
        smoothness = 5.0f;
        rotation_smoothness = 2.5f;
    }
};

}  // namespace engine
