// A vehicle's body moves on its wheels: it lifts its nose speeding up, dips it braking, rolls
// out of a turn and settles back to its own pose, while the vehicle's node stays where it is put.
#include "game/fx/BodySway.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr glm::vec3 kCabRest{0.0f, 1.0f, 2.0f};

struct SwayScene : test::GameFixture {
    engine::Node* truck = nullptr;
    engine::Node* cab = nullptr;
    engine::Node* wheel = nullptr;
    game::BodySway* sway = nullptr;
    double t = 0;
    SwayScene() {
        truck = &node("Truck");
        cab = &node("Cab");
        cab->set_parent(truck, false);
        cab->local_position = kCabRest;
        wheel = &node("Wheel");
        wheel->set_parent(truck, false);
        wheel->local_position = glm::vec3(1.0f, -0.4f, 2.0f);
        sway = &truck->add<game::BodySway>();
        sway->parts.items().emplace_back(cab);
        run();
    }
    // Moves the truck along a path (position at time t) for some seconds.
    void drive(double secs, const std::function<glm::vec3(double)>& path, const std::function<float(double)>& heading = {}) {
        for (int i = 0; i < static_cast<int>(secs * 60 + 0.5); ++i) {
            t += 1.0 / 60;
            truck->set_position(path(t));
            if (heading) truck->set_rotation(glm::angleAxis(heading(t), glm::vec3(0, 1, 0)));
            frames(1);
        }
    }
};

TEST(BodySway, TheBodyLiftsSpeedingUpDipsBrakingAndSettles) {
    SwayScene g;
    g.frames(5);
    EXPECT_EQ(glm::vec3(g.cab->local_position), kCabRest) << "at rest the cab keeps its pose";
    // 3 m/s² forward (+z) from standstill.
    g.drive(0.6, [](double t) { return glm::vec3(0, 0, static_cast<float>(1.5 * t * t)); });
    EXPECT_LT(g.sway->pitch(), -1.0f) << "nose up";
    EXPECT_GT(g.cab->local_position.y, kCabRest.y + 0.02f) << "the cab, ahead of the pivot, rises";
    const double t0 = g.t, v0 = 3.0 * t0, z0 = 1.5 * t0 * t0;
    // Braking at 4 m/s².
    g.drive(0.5, [&](double t) { const double s = t - t0; return glm::vec3(0, 0, static_cast<float>(z0 + v0 * s - 2.0 * s * s)); });
    EXPECT_GT(g.sway->pitch(), 1.0f) << "nose down";
    EXPECT_LT(g.cab->local_position.y, kCabRest.y - 0.02f);
    // Held still: back to its own pose.
    const glm::vec3 here = g.truck->position();
    g.drive(2.0, [&](double) { return here; });
    EXPECT_NEAR(g.cab->local_position.y, kCabRest.y, 1e-3f);
    EXPECT_NEAR(g.cab->local_position.z, kCabRest.z, 1e-3f);
    EXPECT_EQ(glm::vec3(g.wheel->local_position), glm::vec3(1.0f, -0.4f, 2.0f)) << "wheels are not part of the body";
}

TEST(BodySway, TheBodyRollsOutOfATurnWithinItsLimit) {
    // A left-hand circle (centre towards -x of the truck) at 8 m/s on a 10 m radius: the push
    // is towards the centre, so the top leans out, to +x (negative roll).
    SwayScene g;
    const double radius = 10, omega = 0.8;
    const auto path = [&](double t) {
        return glm::vec3(static_cast<float>(-radius + radius * std::cos(omega * t)), 0, static_cast<float>(radius * std::sin(omega * t)));
    };
    g.drive(0.1, path, [&](double t) { return static_cast<float>(-omega * t); });
    g.drive(2.0, path, [&](double t) { return static_cast<float>(-omega * t); });
    EXPECT_LT(g.sway->roll(), -1.0f);
    EXPECT_GE(g.sway->roll(), -g.sway->max_degrees);
    EXPECT_GT(g.cab->local_position.x, 0.01f) << "the cab leans out of the turn";
}

}  // namespace
