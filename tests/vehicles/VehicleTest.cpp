// The truck on Bullet's raycast vehicle, driven through the input axes.
#include "../physics/Sim.h"

#include "engine/audio/AudioSource.h"
#include "engine/vehicles/VehicleController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;
using test::Sim;

namespace {

struct Truck : Sim {
    Node& truck = root("Truck", {0, 1.2f, 0});
    Rigidbody& rb = truck.add<Rigidbody>();
    VehicleController& vehicle = truck.add<VehicleController>();
    std::vector<Node*> wheel_nodes;

    Truck() {
        ground();
        box(truck, {2.4f, 1.6f, 6.0f}).center = {0, 0.5f, 0};
        for (const glm::vec3& p : vehicle.wheel_positions) {
            Node& w = child(truck, "Wheel", p);
            wheel_nodes.push_back(&w);
            vehicle.wheels.items().emplace_back(&w);
        }
        run();
        seconds(1);  // settle on the suspension
    }
    void axis(const char* name, float v) { input().set_axis_override(name, v); }
    float heading_deg() const {
        const glm::vec3 f = truck.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST(Vehicle, FullThrottleDrivesForwardAndTheBrakeStopsIt) {
    Truck t;
    const glm::vec3 start = t.truck.position();
    EXPECT_NEAR(t.vehicle.speed_kmh(), 0.0f, 0.5f);
    t.axis("Vertical", 1);
    t.seconds(3);
    const glm::vec3 driven = t.truck.position() - start;
    EXPECT_GT(driven.z, 5.0f);
    EXPECT_LT(std::abs(driven.x), 0.3f);
    EXPECT_GT(t.vehicle.speed_kmh(), 15.0f);
    t.axis("Vertical", 0);
    t.axis("Brake", 1);
    int steps = 0;
    while (t.vehicle.speed_kmh() > 0.5f && steps < 500) {
        t.steps(1);
        ++steps;
    }
    EXPECT_LT(steps, 150) << "stopping took " << steps * 0.02 << " s";
    const float stopped_at = t.truck.position().z;
    t.seconds(2);
    EXPECT_NEAR(t.truck.position().z, stopped_at, 0.05f);
    EXPECT_LT(std::abs(t.heading_deg()), 2.0f);
}

TEST(Vehicle, PullingBackBrakesFirstThenReverses) {
    Truck t;
    t.axis("Vertical", 1);
    t.seconds(3);
    t.axis("Vertical", -1);
    t.steps(5);
    EXPECT_GT(t.vehicle.brake_force(), 0.0f);
    EXPECT_EQ(t.vehicle.engine_force(), 0.0f);
    const float far = t.truck.position().z;
    t.seconds(8);
    EXPECT_LT(t.vehicle.speed_kmh(), -5.0f);
    EXPECT_GE(t.vehicle.speed_kmh(), -t.vehicle.reverse_speed - 2.0f);
    EXPECT_LT(t.truck.position().z, far);
}

// Braking at a crawl stops the truck without rolling it back: reverse comes only once the
// pedal has been held at a standstill for reverse_delay.
TEST(Vehicle, ATapOfTheBrakeAtACrawlStopsWithoutReversing) {
    struct Case {
        float crawl_kmh;    // speed when the pedal goes down (0: from rest)
        double hold_s;      // how long it is held
        bool reverses;      // backing away one second after the pedal went down
    };
    for (const Case& c : {Case{5.0f, 0.4, false}, Case{5.0f, 0.6, false}, Case{0.0f, 0.4, false},
                          Case{0.0f, 3.0, true}, Case{12.0f, 3.0, true}}) {
        Truck t;
        if (c.crawl_kmh > 0.0f) {
            t.axis("Vertical", 0.5f);
            int guard = 0;
            while (t.vehicle.speed_kmh() < c.crawl_kmh && ++guard < 1000) t.steps(1);
        }
        t.axis("Vertical", -1);
        t.seconds(c.hold_s);
        if (c.hold_s < 1.0) {
            t.axis("Vertical", 0);
            t.seconds(1.0 - c.hold_s);
        }
        const std::string what = "from " + std::to_string(c.crawl_kmh) + " km/h, held " + std::to_string(c.hold_s) + " s";
        if (c.reverses) {
            EXPECT_LT(t.vehicle.speed_kmh(), -2.0f) << what;
        } else {
            EXPECT_GT(t.vehicle.speed_kmh(), -0.5f) << what;
            EXPECT_LT(t.vehicle.speed_kmh(), 0.5f) << what << ": stopped";
        }
    }
}

// With part_pedal_limits_speed a part pedal is a speed: 0.4 of GAS holds 0.4 of the top speed,
// half of BRAKE backs away at half the reverse speed; a full pedal reaches the top as before.
TEST(Vehicle, APartPedalHoldsThatPartOfTheSpeed) {
    struct Case {
        float pedal;
        float share;  // of top_speed (forward) or reverse_speed (backward)
    };
    for (const Case& c : {Case{0.4f, 0.4f}, Case{1.0f, 1.0f}, Case{-0.5f, 0.5f}}) {
        Truck t;
        t.vehicle.part_pedal_limits_speed = true;
        t.axis("Vertical", c.pedal);
        t.seconds(10);
        const float want = c.pedal > 0 ? c.share * t.vehicle.top_speed : -c.share * t.vehicle.reverse_speed;
        EXPECT_NEAR(t.vehicle.speed_kmh(), want, c.pedal == 1.0f ? 8.0f : 2.0f) << c.pedal;
    }
}

TEST(Vehicle, SpeedStaysUnderTopSpeed) {
    Truck t;
    t.axis("Vertical", 1);
    t.seconds(8);  // top speed comes after about 5 s
    EXPECT_LE(t.vehicle.speed_kmh(), t.vehicle.top_speed + 1.0f);
    EXPECT_GT(t.vehicle.speed_kmh(), t.vehicle.top_speed - 8.0f);
}

TEST(Vehicle, SteeringRightTurnsRightAndPosesTheFrontWheels) {
    Truck t;
    t.axis("Vertical", 0.6f);
    t.axis("Horizontal", 1);
    t.seconds(2);
    EXPECT_GT(t.truck.position().x, 0.5f);
    EXPECT_GT(t.heading_deg(), 10.0f);
    EXPECT_GT(t.vehicle.steer_angle(), 5.0f);
    // Front axles turn to the right of the truck's; rear axles stay square to it. (The axle
    // is the one wheel direction that rolling leaves alone.)
    const glm::vec3 ahead = t.truck.forward();
    EXPECT_LT(glm::dot(t.wheel_nodes[0]->right(), ahead), -0.08f);
    EXPECT_NEAR(glm::dot(t.wheel_nodes[2]->right(), ahead), 0.0f, 0.02f);
    // Wheels sit where the simulated wheels are: near their rest place, below the chassis.
    for (std::size_t i = 0; i < t.wheel_nodes.size(); ++i) {
        const WheelPose p = t.vehicle.wheel_pose(static_cast<int>(i));
        EXPECT_TRUE(p.grounded);
        EXPECT_LT(glm::distance(t.wheel_nodes[i]->position(), p.position), 1e-4f);
        EXPECT_NEAR(p.position.y, t.vehicle.wheel_radius, 0.05f);
    }
}

TEST(Vehicle, HoldsStillWhileKinematicOrWithoutInput) {
    Truck t;
    t.rb.is_kinematic = true;
    const glm::vec3 parked = t.truck.position();
    t.axis("Vertical", 1);
    t.seconds(3);
    EXPECT_EQ(t.truck.position(), parked);
    EXPECT_EQ(t.vehicle.speed_kmh(), 0.0f);
    t.rb.is_kinematic = false;
    t.seconds(2);
    EXPECT_GT(t.truck.position().z, parked.z + 1.0f);
    // Taking the wheel away brakes the truck to a stand and ignores the pedals.
    t.vehicle.set_input_enabled(false);
    t.seconds(3);
    EXPECT_NEAR(t.vehicle.speed_kmh(), 0.0f, 0.5f);
    const float z = t.truck.position().z;
    t.seconds(1);
    EXPECT_NEAR(t.truck.position().z, z, 0.05f);
}

TEST(Vehicle, EngineSoundLoopsWithPitchRisingWithSpeed) {
    Truck t;
    Node& sounds = Sim::child(t.truck, "All Audio Sources");
    t.vehicle.engine_sounds = &sounds;
    auto& engine_sound = Sim::child(sounds, "Engine").add<AudioSource>();
    engine_sound.clip = "engine";
    auto& horn = Sim::child(sounds, "Horn").add<AudioSource>();
    horn.clip = "click";
    t.steps(2);
    EXPECT_TRUE(engine_sound.is_playing());
    EXPECT_TRUE(engine_sound.loop);
    EXPECT_NEAR(engine_sound.pitch, 0.8f, 0.01f);
    t.axis("Vertical", 1);
    t.seconds(3);
    EXPECT_NEAR(engine_sound.pitch, 0.8f + t.vehicle.speed_kmh() / t.vehicle.top_speed * 1.2f, 0.01f);
    EXPECT_GT(engine_sound.pitch, 1.2f);
    EXPECT_FALSE(horn.is_playing());  // only the first source is the engine
    EXPECT_EQ(horn.pitch, 1.0f);
}

}  // namespace

namespace {

// With its driving controls hidden (the player walks an animal), the truck ignores the axes.
TEST(Vehicle, WithoutAnEngineSoundNodeNoSourceIsDriven) {
    Truck t;
    Node& sounds = Sim::child(t.truck, "All Audio Sources");  // the name alone means nothing
    auto& engine_sound = Sim::child(sounds, "Engine").add<AudioSource>();
    engine_sound.clip = "engine";
    t.axis("Vertical", 1);
    t.seconds(1);
    EXPECT_FALSE(engine_sound.is_playing());
    EXPECT_EQ(engine_sound.pitch, 1.0f);
}

TEST(Vehicle, IgnoresTheAxesWhileItsControlsAreHidden) {
    Truck t;
    Node& controls = t.engine.scene()->create_root("TruckControls");
    t.vehicle.controls = &controls;
    controls.set_active(false);
    const glm::vec3 start = t.truck.position();
    t.axis("Vertical", 1);
    t.seconds(2);
    EXPECT_LT(glm::length(t.truck.position() - start), 0.1f);
    controls.set_active(true);
    t.seconds(2);
    EXPECT_GT(t.truck.position().z - start.z, 2.0f);
}

}  // namespace

// A truck manoeuvring at walking pace gets the full lock, so it turns tightly from a standstill;
// at speed the lock narrows, so a full press does not throw it off the road.
TEST(Vehicle, SteeringLockIsWideAtLowSpeedAndNarrowsAtSpeed) {
    const VehicleController v;
    EXPECT_FLOAT_EQ(v.steer_lock(0.0f), v.low_speed_steer_angle);
    EXPECT_FLOAT_EQ(v.steer_lock(v.full_lock_speed), v.low_speed_steer_angle);
    EXPECT_FLOAT_EQ(v.steer_lock(-v.full_lock_speed), v.low_speed_steer_angle);  // reversing too
    EXPECT_GT(v.steer_lock(20.0f), v.steer_lock(40.0f));
    EXPECT_FLOAT_EQ(v.steer_lock(v.top_speed), v.max_steer_angle * 0.5f);
    EXPECT_GT(v.low_speed_steer_angle, v.max_steer_angle);

    EXPECT_FLOAT_EQ(v.steer_lock(v.low_speed_range), v.max_steer_angle * (1.0f - 0.5f * v.low_speed_range / v.top_speed));

    // From a standstill, full right with gentle throttle: while the truck creeps the wheels turn
    // past the road lock, and it comes round a quarter turn within a few seconds.
    Truck t;
    t.axis("Vertical", 0.4f);
    t.axis("Horizontal", 1);
    t.seconds(0.36);
    EXPECT_LT(t.vehicle.speed_kmh(), t.vehicle.low_speed_range);
    EXPECT_GT(t.vehicle.steer_angle(), v.max_steer_angle + 2.0f);
    t.seconds(4);
    EXPECT_GT(t.heading_deg(), 90.0f);

    // At speed the same press turns the wheels less.
    Truck fast;
    fast.axis("Vertical", 1);
    fast.seconds(4);
    const float speed = fast.vehicle.speed_kmh();
    ASSERT_GT(speed, 30.0f);
    fast.axis("Horizontal", 1);
    fast.steps(15);
    EXPECT_NEAR(fast.vehicle.steer_angle(), fast.vehicle.steer_lock(fast.vehicle.speed_kmh()), 1.0f);
    EXPECT_LT(fast.vehicle.steer_angle(), t.vehicle.low_speed_steer_angle - 8.0f);
}

// An on-screen arrow as the pads give it to one pointer while GAS cruises at 0.4 (about
// 22 km/h): the steering rises to full over 0.25 s and eases back over 0.3 s when let go.
// A press of about a second takes a road corner, a tap is a small correction, and the truck
// runs on straight once the arrow has eased back (GAS pressed again takes no turn up).
TEST(Vehicle, AnArrowPressAtCruiseTurnsARoadCornerAndATapCorrects) {
    struct Case {
        float press_s;
        float min_deg, max_deg;
    };
    for (const Case& c : {Case{0.1f, 0.0f, 3.0f}, Case{1.0f, 40.0f, 110.0f}, Case{1.6f, 60.0f, 110.0f}}) {
        Truck t;
        t.vehicle.top_speed = 55.0f;  // as the game's truck (content/prefabs/Truck.json)
        t.vehicle.part_pedal_limits_speed = true;
        t.axis("Vertical", 0.4f);
        t.seconds(6);
        ASSERT_NEAR(t.vehicle.speed_kmh(), 22.0f, 2.0f);
        const float start = t.heading_deg();
        float steer = 0.0f;
        for (int f = 0; f < static_cast<int>(std::lround(c.press_s * 60.0f)); ++f) {
            steer = std::min(1.0f, steer + 1.0f / 15.0f);
            t.axis("Horizontal", steer);
            t.steps(1);
        }
        t.axis("Vertical", 0.0f);  // let go: the cruise waits, the truck coasts
        while (steer > 0.0f) {
            steer = std::max(0.0f, steer - 1.0f / 18.0f);
            t.axis("Horizontal", steer);
            t.steps(1);
        }
        const float after_release = t.heading_deg();
        t.axis("Vertical", 1.0f);  // GAS again: on straight
        t.seconds(1);
        const float turned = t.heading_deg() - start;
        EXPECT_GE(turned, c.min_deg) << c.press_s << " s press";
        EXPECT_LE(turned, c.max_deg) << c.press_s << " s press";
        EXPECT_NEAR(t.heading_deg(), after_release, 2.0f) << c.press_s << " s press, then GAS";
    }
}
