#pragma once
// HeliController: arcade flight for the helicopter on the dynamic Rigidbody of its node,
// every physics step: "Lift" climbs and sinks, "Horizontal" turns about the vertical axis,
// "Vertical" flies forward or back with the nose tilted into the motion. Gravity is
// cancelled and the velocity eases toward what the sticks ask (`response` per second), so
// with the sticks centred it hovers and comes to rest.
//
// The slung load: attach_load puts a node at `load_point` (a child node) and carries it, a
// Rigidbody on it held kinematic meanwhile; release_load lets it go where it is.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace engine {

class HeliController : public Behaviour {
public:
    float max_speed = 15.0f;    // m/s forward
    float climb_speed = 6.0f;   // m/s up or down
    float yaw_speed = 90.0f;    // degrees per second
    float max_tilt = 15.0f;     // degrees of nose-down at full speed
    float response = 2.0f;      // how quickly the velocity follows the sticks, per second
    Ref<Node> load_point;

    void set_input_enabled(bool enabled) { input_enabled_ = enabled; }
    bool input_enabled() const { return input_enabled_; }

    void attach_load(Node& load);
    void release_load();
    Node* load() const { return load_.try_get(); }

    void fixed_update() override;

private:
    bool input_enabled_ = true;
    bool yaw_known_ = false;
    float yaw_deg_ = 0.0f;
    Ref<Node> load_;
    bool load_was_kinematic_ = false;
    bool missing_body_reported_ = false;
};

}  // namespace engine
