#pragma once
// VehicleController: drives the Rigidbody on its node as a wheeled vehicle (Bullet's raycast
// vehicle) from the driving input, every physics step:
//   "Horizontal" steers (the front two wheels), "Vertical" > 0 drives forward (rear wheels),
//   "Vertical" < 0 brakes while rolling forward and then reverses, "Brake" (0..1) brakes.
// It holds still while its body is kinematic, and keeps the hand brake on while its input
// is taken away (set_input_enabled(false)) or the component is disabled.
//
// The nodes in `wheels` are posed from the simulated wheels (steering and rolling) keeping
// the rotation they had relative to the vehicle. The first AudioSource at or under the node in
// `engine_sounds` (set by the content) is the engine sound: looped, pitch 0.8 + speed / top
// speed * 1.2, while that node is active; without it the vehicle makes no engine sound.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/StepParticipant.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

class btRaycastVehicle;
class btRigidBody;

namespace engine {

class AudioSource;
class PhysicsWorld;
class Rigidbody;

struct WheelPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // the vehicle's rotation when straight and still
    bool grounded = false;
};

class VehicleController : public Component, public StepParticipant {
public:
    VehicleController();
    ~VehicleController() override;

    float mass = 1500.0f;  // kg, given to the Rigidbody
    // Wheel centres at rest in the node's space; the first two are the front (steering)
    // wheels, the others are driven.
    Array<glm::vec3> wheel_positions;
    float wheel_radius = 0.5f;
    float suspension_length = 0.4f;       // rest length, m
    float suspension_stiffness = 25.0f;   // per kg of the vehicle
    float suspension_damping = 4.5f;      // while extending
    float suspension_compression = 2.5f;  // while compressing
    float friction_slip = 1.5f;           // tyre grip
    float roll_influence = 0.1f;          // below 1 keeps the vehicle from rolling over
    float max_engine_force = 9000.0f;     // N, over all driven wheels
    float max_brake = 15000.0f;           // N, over all wheels
    // Steering lock, degrees: max_steer_angle on the road, narrowing to half of it at top
    // speed; wider at a manoeuvring pace: low_speed_steer_angle up to full_lock_speed (km/h),
    // blending back into the road lock by low_speed_range (km/h).
    float max_steer_angle = 30.0f;
    float low_speed_steer_angle = 40.0f;
    float full_lock_speed = 3.0f;
    float low_speed_range = 10.0f;
    float top_speed = 70.0f;              // km/h
    float reverse_speed = 20.0f;          // km/h
    float reverse_delay = 0.6f;           // s held at a standstill before pulling back reverses
    // A part pedal drives up to that part of the top (or reverse) speed and holds it there,
    // instead of accelerating more slowly to the top: on-screen pads that keep a pedal at part
    // of its value (cruise while steering) then set a gentle speed.
    bool part_pedal_limits_speed = false;
    float steer_speed = 120.0f;           // degrees per second the wheels turn
    float body_friction = 0.05f;          // of the body against what it hits (the wheels grip on their own)
    Array<Ref<Node>> wheels;
    // When set, the driver's input counts only while this node (the on-screen driving
    // controls) is active: whoever hides the truck's controls also takes its wheel away.
    Ref<Node> controls;
    // The node whose sources are the vehicle's sounds; the first one is the engine.
    Ref<Node> engine_sounds;

    void set_input_enabled(bool enabled) { input_enabled_ = enabled; }
    bool input_enabled() const { return input_enabled_; }
    void enable_input() { input_enabled_ = true; }
    void disable_input() { input_enabled_ = false; }

    // Forward speed, negative when reversing.
    float speed_kmh() const { return speed_kmh_; }
    float steer_angle() const { return steer_deg_; }  // degrees, + to the right
    // The largest wheel angle at a speed (km/h, either direction).
    float steer_lock(float speed_kmh) const;
    // The speed a pedal held at `pedal` (0..1) drives up to.
    float limit(float speed, float pedal) const;
    float engine_force() const { return engine_; }
    float brake_force() const { return brake_; }
    // Whether the driver is braking (the brake input, or driving against the direction of
    // travel) in the last step; the hand brake of a vehicle without its driver does not count.
    bool braking() const { return braking_; }
    int wheel_count() const;
    WheelPose wheel_pose(int index) const;

    void awake() override;
    void on_hierarchy_active_changed(bool active) override;

    // Called by the PhysicsWorld around each Bullet step.
    void before_step(PhysicsWorld& world, float dt) override;
    void after_step(PhysicsWorld& world, float dt) override;
    void body_removed(btRigidBody& body) override;
    void detach_world() override;

private:
    struct Bullet;
    void build(PhysicsWorld& world, btRigidBody& body);
    void drop();
    void drive(float dt);
    void pose_wheels();
    void drive_audio();

    std::unique_ptr<Bullet> bullet_;
    PhysicsWorld* world_ = nullptr;
    bool input_enabled_ = true;
    bool missing_body_reported_ = false;
    float speed_kmh_ = 0.0f;
    float steer_deg_ = 0.0f;
    float reverse_wait_ = 0.0f;  // how long pulling back has been held at a standstill
    float engine_ = 0.0f;
    float brake_ = 0.0f;
    bool braking_ = false;
    std::vector<glm::quat> wheel_rest_;  // each wheel node's rotation relative to the vehicle
};

}  // namespace engine
