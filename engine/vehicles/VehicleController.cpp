/*
 * Runs a Bullet raycast vehicle on the node's rigid body. While the node is active the component
 * is registered with the PhysicsWorld, which calls before_step and after_step around each step.
 * The first builds the Bullet vehicle when needed, measures the speed and lets drive turn input
 * into wheel forces; the second copies the wheel poses to the nodes and updates the engine sound.
 * The Bullet state refers to a body it does not own, so it is dropped whenever that body or the
 * world goes away, and built again on a later step.
 */
#include "engine/vehicles/VehicleController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/BulletSlots.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayCallback.h"
#include "engine/physics/Rigidbody.h"


#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

using physics_detail::to_bt;
using physics_detail::to_glm;

namespace {

constexpr float kMsToKmh = 3.6f;
constexpr float kRollingResistance = 0.03f;  // share of the brake that slows a coasting vehicle
// Speeds within 1 km/h either way count as standing, so small residual motion does not decide
// between braking and driving.
constexpr float kStandstillKmh = 1.0f;

// Wheel rays hit solid colliders other than the vehicle itself; triggers are skipped.
struct WheelRaycaster : btVehicleRaycaster {
    WheelRaycaster(btDynamicsWorld& w, const btCollisionObject& self) : world(w), chassis(self) {}
    btDynamicsWorld& world;
    const btCollisionObject& chassis;

    struct Callback : physics_detail::ClosestRay {
        Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRay(a, b), self(s) {}
        const btCollisionObject* self;
        bool accepts(const btCollisionObject& obj) const override { return &obj != self && obj.hasContactResponse(); }
    };

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Callback cb(from, to, &chassis);
        world.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        // Bullet's vehicle only tests this pointer for null to learn whether the wheel found
        // ground; the contact itself travels in result.
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
};

// Four wheels at the corners of a truck of about 2.4 m by 6 m.
Array<glm::vec3> default_wheels() {
    return {{-1.1f, -0.4f, 2.0f}, {1.1f, -0.4f, 2.0f}, {-1.1f, -0.4f, -2.0f}, {1.1f, -0.4f, -2.0f}};
}

}  // namespace

// The vehicle keeps a plain pointer to the raycaster, so it is declared after it and therefore
// destroyed first.
struct VehicleController::Bullet {
    btRigidBody* chassis = nullptr;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    bool in_world = false;
    std::vector<glm::quat> straight;  // Bullet's wheel rotation relative to the chassis at rest
};

VehicleController::VehicleController() : wheel_positions(default_wheels()) {}

VehicleController::~VehicleController() {
    drop();
    if (world_) world_->remove_participant(*this);
}

void VehicleController::awake() {
    // A mass of zero or less leaves the Rigidbody's own value alone. before_step repeats this, so
    // a later change of the field gets through.
    if (Rigidbody* rb = node().find<Rigidbody>(); rb && mass > 0.0f) rb->mass = mass;
}

void VehicleController::on_hierarchy_active_changed(bool active) {
    if (active) {
        // The null test keeps a repeated activation from registering twice. On the way out, drop
        // comes before world_ is cleared because it needs the world to take the action out.
        if (!world_)
            if (Engine* e = node().engine()) {
                world_ = &e->system<PhysicsWorld>();
                world_->add_participant(*this);
            }
    } else if (world_) {
        drop();
        world_->remove_participant(*this);
        world_ = nullptr;
    }
}

// The world itself is letting go here, so there is no remove_participant; clearing world_ also
// stops the destructor from calling it.
void VehicleController::detach_world() {
    drop();
    world_ = nullptr;
}

void VehicleController::body_removed(btRigidBody& body) {
    if (bullet_ && bullet_->chassis == &body) drop();
}

void VehicleController::drop() {
    if (!bullet_) return;
    // Bullet's world holds only a plain pointer to the action, so it must be removed before the
    // vehicle is freed.
    if (bullet_->in_world && world_) world_->bullet_world().removeAction(bullet_->vehicle.get());
    bullet_.reset();
}

float VehicleController::steer_lock(float speed_kmh) const {
    // On the road the lock narrows from max_steer_angle to half of it at top speed, so the
    // truck stays steady. Below low_speed_range it widens towards low_speed_steer_angle, all of
    // it up to full_lock_speed, so it turns tightly when manoeuvring from a standstill.
    const float speed = std::abs(speed_kmh);
    // With the defaults, 70 km/h gives 30 * 0.5 = 15 degrees. At 5 km/h the road lock is about
    // 28.9, extra is (10 - 5) / (10 - 3) = 0.71, and the result is about 36.8.
    const float road = max_steer_angle * (1.0f - 0.5f * std::clamp(speed / std::max(top_speed, 1.0f), 0.0f, 1.0f));
    // The 0.1 margin keeps the divisor below positive even when low_speed_range is set at or under
    // full_lock_speed.
    const float range = std::max(low_speed_range, full_lock_speed + 0.1f);
    const float extra = std::clamp((range - speed) / (range - full_lock_speed), 0.0f, 1.0f);
    return road + std::max(low_speed_steer_angle - road, 0.0f) * extra;
}

int VehicleController::wheel_count() const { return bullet_ ? bullet_->vehicle->getNumWheels() : 0; }

WheelPose VehicleController::wheel_pose(int index) const {
    WheelPose p;
    // Without a built vehicle, or for an index out of range, the caller gets the default pose.
    if (!bullet_ || index < 0 || index >= bullet_->vehicle->getNumWheels()) return p;
    const btWheelInfo& w = bullet_->vehicle->getWheelInfo(index);
    p.position = to_glm(w.m_worldTransform.getOrigin());
    // Taking out the straight wheel's rotation leaves the chassis rotation plus steering and
    // rolling, whatever axes Bullet gives its wheels.
    p.rotation = glm::normalize(to_glm(w.m_worldTransform.getRotation()) *
                                glm::inverse(bullet_->straight[static_cast<std::size_t>(index)]));
    p.grounded = w.m_raycastInfo.m_isInContact;
    return p;
}

void VehicleController::build(PhysicsWorld& world, btRigidBody& body) {
    drop();
    bullet_ = std::make_unique<Bullet>();
    bullet_->chassis = &body;
    bullet_->raycaster = std::make_unique<WheelRaycaster>(world.bullet_world(), body);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspension_stiffness;
    tuning.m_suspensionCompression = suspension_compression;
    tuning.m_suspensionDamping = suspension_damping;
    tuning.m_maxSuspensionTravelCm = suspension_length * 100.0f;
    tuning.m_frictionSlip = friction_slip;
    // The cap applies to each wheel, which can thus push with up to twice the vehicle's weight.
    tuning.m_maxSuspensionForce = std::max(mass, 1.0f) * PhysicsWorld::kGravity * 2.0f;
    // The body glances off what it hits: little friction against walls and props keeps the
    // motion along them, and a swept test keeps a fast truck from sinking into a thin fence.
    body.setFriction(body_friction);
    body.setRestitution(0.0f);
    // A step that moves the body more than 0.05 m is swept with a 0.6 m sphere. At 70 km/h a step
    // of 1/60 s covers about 0.32 m.
    body.setCcdMotionThreshold(0.05f);
    body.setCcdSweptSphereRadius(0.6f);
    bullet_->vehicle = std::make_unique<btRaycastVehicle>(tuning, &body, bullet_->raycaster.get());
    btRaycastVehicle& v = *bullet_->vehicle;
    v.setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
    const glm::quat chassis_rot = to_glm(body.getWorldTransform().getRotation());
    for (std::size_t i = 0; i < wheel_positions.size(); ++i) {
        // Bullet wants the upper end of the suspension, while wheel_positions holds the wheel
        // centres at rest, hence the shift up by the rest length: -0.4 becomes 0 with the
        // defaults.
        const glm::vec3 hard_point = wheel_positions.items()[i] + glm::vec3(0.0f, suspension_length, 0.0f);
        btWheelInfo& w = v.addWheel(to_bt(hard_point), btVector3(0, -1, 0), btVector3(-1, 0, 0), suspension_length,
                                    wheel_radius, tuning, i < 2);
        w.m_rollInfluence = roll_influence;
        // The transform has to be computed before it is read below. No steering is set yet, so
        // this is the straight pose, stored relative to the chassis so the heading at build time
        // does not matter.
        v.updateWheelTransform(static_cast<int>(i), false);
        bullet_->straight.push_back(
            glm::inverse(chassis_rot) * to_glm(v.getWheelInfo(static_cast<int>(i)).m_worldTransform.getRotation()));
    }
    v.resetSuspension();
    // The wheel nodes keep the rotation they had relative to the vehicle when first built.
    if (wheel_rest_.size() != wheels.size()) {
        // A rebuild with the same number of wheels keeps the first capture, since pose_wheels may
        // have turned the nodes by then. An empty reference gets the identity, so indices still
        // match wheels.
        wheel_rest_.clear();
        const glm::quat node_rot = node().rotation();
        for (const auto& ref : wheels.items())
            wheel_rest_.push_back(ref ? glm::inverse(node_rot) * ref.try_get()->rotation() : glm::quat(1, 0, 0, 0));
    }
}

void VehicleController::before_step(PhysicsWorld& world, float dt) {
    Rigidbody* rb = node().find<Rigidbody>();
    if (!rb) {
        if (!std::exchange(missing_body_reported_, true))
            Log::errorf("content fault: node \"{}\" has a VehicleController but no Rigidbody", node().path());
        return;
    }
    if (mass > 0.0f) rb->mass = mass;
    btRigidBody* body = world.bullet_body(*rb);
    if (!body) {
        drop();
        return;
    }
    // The Rigidbody can come back with a different Bullet body; a vehicle built on the old one is
    // of no use, so it is replaced.
    if (!bullet_ || bullet_->chassis != body) build(world, *body);
    // Column 2 is the chassis's Z axis in world space, the forward axis chosen in build. The dot
    // product makes the speed negative in reverse and ignores sideways sliding.
    const btVector3 forward = body->getWorldTransform().getBasis().getColumn(2);
    speed_kmh_ = forward.dot(body->getLinearVelocity()) * kMsToKmh;
    btRaycastVehicle& v = *bullet_->vehicle;
    if (rb->is_kinematic) {
        // Held still: no wheel forces act and nothing is simulated for the wheels.
        if (bullet_->in_world) world.bullet_world().removeAction(&v);
        bullet_->in_world = false;
        engine_ = brake_ = 0.0f;
        speed_kmh_ = 0.0f;
        return;
    }
    // After a build or a kinematic spell the springs start from their rest state, not from the
    // compression they last had.
    if (!bullet_->in_world) {
        v.resetSuspension();
        world.bullet_world().addAction(&v);
        bullet_->in_world = true;
    }
    drive(dt);
}

// With the switch on, a pedal at 0.4 and a top speed of 70 give 28 km/h; with it off the pedal
// does not matter here.
float VehicleController::limit(float speed, float pedal) const {
    return part_pedal_limits_speed ? speed * std::clamp(pedal, 0.0f, 1.0f) : speed;
}

void VehicleController::drive(float dt) {
    btRaycastVehicle& v = *bullet_->vehicle;
    const Node* gate = controls.try_get();
    // An unset controls reference does not block the driver; one that is set must be active in the
    // hierarchy.
    const bool driver = input_enabled_ && enabled() && (!gate || gate->active_in_hierarchy());
    const float steer_in = driver ? std::clamp(Input::get_axis("Horizontal"), -1.0f, 1.0f) : 0.0f;
    const float throttle = driver ? std::clamp(Input::get_axis("Vertical"), -1.0f, 1.0f) : 0.0f;
    // With no driver the brake reads 1 while steering and throttle read 0, which is how the hand
    // brake comes on.
    const float brake_in = driver ? std::clamp(Input::get_axis("Brake"), 0.0f, 1.0f) : 1.0f;

    float engine = 0.0f;
    float brake = brake_in * max_brake;
    if (throttle >= 0.0f) reverse_wait_ = 0.0f;
    if (throttle > 0.0f) {
        // Forward throttle while rolling back brakes first. Otherwise the force fades out over the
        // last 5 km/h below the limit: for 70 it is full up to 65, half at 67.5 and zero from 70.
        if (speed_kmh_ < -kStandstillKmh)
            brake = std::max(brake, throttle * max_brake);
        else
            engine = throttle * max_engine_force * std::clamp((limit(top_speed, throttle) - speed_kmh_) / 5.0f, 0.0f, 1.0f);
    } else if (throttle < 0.0f) {
        // Pulling back brakes; at a standstill the truck waits reverse_delay with the pedal
        // held before it backs away, so braking to a stop at a crawl does not roll it back.
        if (speed_kmh_ <= kStandstillKmh) reverse_wait_ += dt;
        // At 10 km/h pulling back brakes; at 0.5 it keeps braking until reverse_wait_ reaches
        // reverse_delay. Once past -1 km/h the truck is already reversing and needs no wait. Speed
        // is negative there, so adding it to the limit gives the margin left: 20 - 17.5 = 2.5,
        // half force.
        if (speed_kmh_ > kStandstillKmh)
            brake = std::max(brake, -throttle * max_brake);
        else if (speed_kmh_ < -kStandstillKmh || reverse_wait_ >= reverse_delay)
            engine = throttle * max_engine_force *
                     std::clamp((limit(reverse_speed, -throttle) + speed_kmh_) / 5.0f, 0.0f, 1.0f);
        else
            brake = std::max(brake, -throttle * max_brake);
    } else if (brake == 0.0f) {
        // Neither pedal is pressed, so the vehicle coasts down under a slight brake, 0.03 * 15000
        // = 450 N by default.
        brake = kRollingResistance * max_brake;
    }
    // Any braking cuts the drive, so holding both pedals never sets the engine against the brakes.
    if (brake > 0.0f) engine = 0.0f;

    const float target = steer_in * steer_lock(speed_kmh_);
    const float step = steer_speed * dt;
    // The wheels move toward the target by at most one step: 120 degrees per second over 0.02 s is
    // 2.4 degrees.
    steer_deg_ += std::clamp(target - steer_deg_, -step, step);

    const int n = v.getNumWheels();
    // Four wheels leave two driven, each taking half the force. With two or fewer, all are driven
    // and none steers.
    const int driven = n > 2 ? n - 2 : n;
    for (int i = 0; i < n; ++i) {
        const bool front = i < 2 && n > 2;
        v.setSteeringValue(front ? glm::radians(steer_deg_) : 0.0f, i);
        v.applyEngineForce(front ? 0.0f : engine / static_cast<float>(driven), i);
        // Bullet's brake is the largest impulse per step a wheel may use to stop rolling.
        v.setBrake(brake * dt / static_cast<float>(n), i);
    }
    engine_ = engine;
    brake_ = brake;
    // The threshold is one and a half times the coasting brake, 675 N against 450 by default, so
    // merely letting go of the pedals does not count as braking.
    braking_ = driver && brake > kRollingResistance * max_brake * 1.5f;
}

void VehicleController::after_step(PhysicsWorld&, float) {
    if (!bullet_) return;
    // Pose the wheels on the chassis as it stands after the step; Bullet clears the contact
    // flag when it does that, so keep it.
    btRaycastVehicle& v = *bullet_->vehicle;
    for (int i = 0; i < v.getNumWheels(); ++i) {
        const bool contact = v.getWheelInfo(i).m_raycastInfo.m_isInContact;
        v.updateWheelTransform(i, false);
        v.getWheelInfo(i).m_raycastInfo.m_isInContact = contact;
    }
    pose_wheels();
    drive_audio();
}

void VehicleController::pose_wheels() {
    const auto& refs = wheels.items();
    for (std::size_t i = 0; i < refs.size() && i < wheel_rest_.size(); ++i) {
        Node* w = refs[i].try_get();
        // Nodes without a simulated wheel stay where they are.
        if (!w || static_cast<int>(i) >= wheel_count()) continue;
        const WheelPose p = wheel_pose(static_cast<int>(i));
        w->set_position(p.position);
        // The simulated rotation is applied on top of the node's own rest rotation, so a wheel
        // mesh authored at an angle keeps it.
        w->set_rotation(glm::normalize(p.rotation * wheel_rest_[i]));
    }
}

void VehicleController::drive_audio() {
    Node* sounds = engine_sounds.try_get();
    if (!sounds || !sounds->active_in_hierarchy()) return;
    AudioSource* engine_sound = sounds->find_in_children<AudioSource>();
    if (!engine_sound) return;
    // The absolute value makes the pitch rise in reverse too. At 35 of 70 km/h it is 0.8 + 0.5 *
    // 1.2 = 1.4.
    const float share = std::clamp(std::abs(speed_kmh_) / std::max(top_speed, 1.0f), 0.0f, 1.0f);
    engine_sound->pitch = 0.8f + share * 1.2f;
    engine_sound->loop = true;
    // This runs every physics step, so play is called only when the source is silent, or the sound
    // would keep starting over.
    if (engine_sound->is_active_and_enabled() && !engine_sound->is_playing()) engine_sound->play();
}

AT_REGISTER(VehicleController, s) {
    s.field("mass", &VehicleController::mass);
    s.field("wheel_positions", &VehicleController::wheel_positions);
    s.field("controls", &VehicleController::controls);
    s.field("wheel_radius", &VehicleController::wheel_radius);
    s.field("suspension_length", &VehicleController::suspension_length);
    s.field("suspension_stiffness", &VehicleController::suspension_stiffness);
    s.field("suspension_damping", &VehicleController::suspension_damping);
    s.field("suspension_compression", &VehicleController::suspension_compression);
    s.field("friction_slip", &VehicleController::friction_slip);
    s.field("body_friction", &VehicleController::body_friction);
    s.field("roll_influence", &VehicleController::roll_influence);
    s.field("max_engine_force", &VehicleController::max_engine_force);
    s.field("max_brake", &VehicleController::max_brake);
    s.field("max_steer_angle", &VehicleController::max_steer_angle);
    s.field("top_speed", &VehicleController::top_speed);
    s.field("reverse_speed", &VehicleController::reverse_speed);
    s.field("reverse_delay", &VehicleController::reverse_delay);
    s.field("part_pedal_limits_speed", &VehicleController::part_pedal_limits_speed);
    s.field("steer_speed", &VehicleController::steer_speed);
    s.field("low_speed_steer_angle", &VehicleController::low_speed_steer_angle);
    s.field("full_lock_speed", &VehicleController::full_lock_speed);
    s.field("low_speed_range", &VehicleController::low_speed_range);
    s.field("wheels", &VehicleController::wheels);
    s.field("engine_sounds", &VehicleController::engine_sounds);
    s.op("enable_input", &VehicleController::enable_input);
    s.op("disable_input", &VehicleController::disable_input);
}

}  // namespace engine
