// Traffic cars: the sensor in front stops the car while the truck or another car is inside
// and lets it drive on when such a body leaves; other bodies do not stop it; it never tilts.
#include "WalkScene.h"

#include "engine/physics/PathMover.h"
#include "game/fx/SelfSpinner.h"
#include "game/traffic/TrafficSensor.h"

#include <gtest/gtest.h>

namespace {

using engine::Node;

struct Car {
    Node* node = nullptr;
    engine::PathMover* mover = nullptr;
    game::TrafficSensor* sensor = nullptr;
    std::vector<engine::Component*> tires;

    bool tires_on() const {
        for (auto* t : tires)
            if (!t->enabled()) return false;
        return true;
    }
    bool tires_off() const {
        for (auto* t : tires)
            if (t->enabled()) return false;
        return true;
    }
};

struct Road : test::WalkScene {
    // A car driving along +Z: kinematic body tagged "traffic", a sensor 2 to 5 m ahead of its
    // centre, two wheel rotators.
    Car car(const std::string& name, float z) {
        Car c;
        Node& n = root(name, {0, 1, z});
        c.node = &n;
        n.set_tag("traffic");
        box(n, {2, 1.5f, 4});
        n.add<engine::Rigidbody>().is_kinematic = true;
        c.mover = &n.add<engine::PathMover>();
        c.mover->points = {glm::vec3(0, 1, 400)};
        c.mover->loop = false;
        c.mover->speed = 5;
        Node& sensor = child(n, "Sensor", {0, 0, 3.5f});
        box(sensor, {1.8f, 1.2f, 3}, true);
        c.sensor = &sensor.add<game::TrafficSensor>();
        for (int i = 0; i < 2; ++i) {
            auto& spin = child(n, "Wheel" + std::to_string(i)).add<game::SelfSpinner>();
            c.tires.push_back(&spin);
            c.sensor->_tires.items().emplace_back(&spin);
        }
        return c;
    }
    // A body standing in the road (static: moved only by the test).
    Node& obstacle(const std::string& name, const std::string& tag, float z) {
        Node& n = root(name, {0, 1, z});
        n.set_tag(tag);
        box(n, {2.4f, 1.6f, 4});
        return n;
    }
};

TEST(Traffic, StopsForTheTruckOrAnotherCarOnlyAndDrivesOnWhenItLeaves) {
    struct Case {
        const char* tag;
        bool stops;
    };
    for (const Case& c : {Case{"Player", true}, Case{"traffic", true}, Case{"animal", false},
                          Case{"parking", false}, Case{"Finish", false}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        Road r;
        Car car = r.car("Car", 0);
        Node& blocker = r.obstacle("Blocker", c.tag, 20);
        r.run();
        r.play(4.0);  // 20 m of road: the sensor reaches the blocker after about 3 m
        const float z = car.node->position().z;
        EXPECT_EQ(car.mover->paused(), c.stops);
        EXPECT_EQ(car.tires_off(), c.stops);
        EXPECT_EQ(car.tires_on(), !c.stops);
        if (!c.stops) {
            EXPECT_NEAR(z, 20.0f, 0.2f);
            continue;
        }
        EXPECT_NEAR(z, 13.0f, 0.3f);  // sensor front at the blocker's back
        r.play(2.0);
        EXPECT_NEAR(car.node->position().z, z, 1e-4f);  // held with its wheels still

        blocker.set_position({30, 1, 20});  // the way is clear
        r.play(1.0);
        EXPECT_FALSE(car.mover->paused());
        EXPECT_TRUE(car.tires_on());
        EXPECT_GT(car.node->position().z, z + 4.5f);
    }
}

TEST(Traffic, QueuedCarStartsAgainWhenTheCarAheadMovesOut) {
    Road r;
    Car front = r.car("Front", 0);
    Car back = r.car("Back", -8);
    Node& truck = r.obstacle("Truck", "Player", 20);
    r.run();
    r.play(6.0);
    ASSERT_TRUE(front.mover->paused());
    ASSERT_TRUE(back.mover->paused());  // stopped by the car ahead
    const float front_z = front.node->position().z;
    const float back_z = back.node->position().z;
    EXPECT_NEAR(front_z - back_z, 7.0f, 0.4f);

    truck.set_position({30, 1, 20});
    r.steps(1);
    EXPECT_FALSE(front.mover->paused());
    EXPECT_TRUE(back.mover->paused());
    r.play(1.0);
    EXPECT_FALSE(back.mover->paused());
    EXPECT_TRUE(back.tires_on());
    r.play(1.0);
    EXPECT_GT(back.node->position().z, back_z + 4.0f);
}

TEST(Traffic, WithTheTruckAndACarInsideTheTruckLeavingDoesNotLetItGo) {
    Road r;
    Car car = r.car("Car", 0);
    r.obstacle("Ahead", "traffic", 6.5f);
    Node& truck = r.root("Truck", {0, 1, 3});
    truck.set_tag("Player");
    r.box(truck, {1, 1, 1});
    r.run();
    r.steps(2);
    ASSERT_TRUE(car.mover->paused());
    const float z = car.node->position().z;
    truck.set_position({30, 1, 3});
    r.play(1.0);
    // At most the one step the exit lets through; then the car ahead holds it again.
    EXPECT_TRUE(car.mover->paused());
    EXPECT_TRUE(car.tires_off());
    EXPECT_LE(car.node->position().z - z, 5 * 0.02f + 1e-4f);
}

TEST(Traffic, CarNeverTilts) {
    Road r;
    Car car = r.car("Car", 0);
    car.mover->face_direction = false;
    r.run();
    car.node->set_euler_angles({15, 40, 5});
    r.steps(1);
    const glm::vec3 e = car.node->euler_angles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 40.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
}

}  // namespace
