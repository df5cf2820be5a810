// The props of the Gameplay world as the truck meets them: every solid prop stops it the same
// way (no driving through, no climbing over, no failed level), and only the striped barriers
// tagged "Fail" end the level.
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/ContentGame.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace {

struct PropRun {
    bool failed = false;
    float front_gap = 0.0f;  // how far the truck's origin stayed in front of the prop's near face
};

// Puts the truck 9 m in front of the prop's box (along the box's thin axis, its local Z), facing
// it, and holds full throttle for four seconds.
PropRun drive_into(test::ContentGame& g, const std::string& path) {
    engine::Node& prop = g.node(path);
    const auto* box = prop.find<engine::BoxCollider>();
    EXPECT_NE(box, nullptr) << path;
    if (!box) return {};
    const glm::vec3 centre = glm::vec3(prop.world_matrix() * glm::vec4(box->center, 1.0f));
    glm::vec3 normal = prop.forward();
    normal = glm::normalize(glm::vec3(normal.x, 0.0f, normal.z));
    const float half_depth = box->size.z * prop.lossy_scale().z * 0.5f;

    engine::Node& truck = g.node("/Truck");
    const glm::vec3 start = centre - normal * (half_depth + 9.0f);
    truck.set_position({start.x, 1.0f, start.z});
    truck.set_rotation(glm::quatLookAtLH(normal, glm::vec3(0.0f, 1.0f, 0.0f)));
    truck.get<engine::Rigidbody>().set_velocity(glm::vec3(0.0f));
    g.frames(10);

    auto& input = g.engine.system<engine::Input>();
    input.set_axis_override("Vertical", 1.0f);
    g.seconds(4.0);
    input.clear_axis_override("Vertical");

    PropRun run;
    run.failed = g.active("/Canvas/LevelFailed");
    run.front_gap = -glm::dot(truck.position() - centre, normal) - half_depth;
    return run;
}

struct Fixture : test::ContentGame {
    Fixture() {
        store().set_int("MSheep", 1);
        store().set_int("SLevel", 1);
        load("Gameplay");
        // Traffic would wander through some runs: park it far away.
        for (const char* car : {"/Traffic/Route1", "/Traffic/Route2", "/Traffic/Route3", "/Traffic/Route4"})
            node(car).set_active(false);
    }
};

TEST(GameplayProps, EverySolidPropStopsTheTruckWithoutFailingTheLevel) {
    const char* props[] = {
        "/Environment/LandlordFarm/FrontA",               // wooden fence
        "/Environment/FriendHouse/GardenFence/FrontA",    // white garden fence
        "/Environment/Scenery/Hedgerows/Hedgerow0",       // hedge
        "/Environment/AnimalMarket/HedgeL",               // the market's low hedge
        "/Environment/Scenery/Village/House0",            // house
    };
    for (const char* path : props) {
        SCOPED_TRACE(path);
        Fixture g;
        const PropRun run = drive_into(g, path);
        EXPECT_FALSE(run.failed);
        // The truck's front is 3.2 m ahead of its origin: it stays on its own side.
        EXPECT_GT(run.front_gap, 2.5f);
    }
}

TEST(GameplayProps, StripedBarriersFailTheLevel) {
    for (const char* path : {"/Obstacles/DrumsEast/BarrierA", "/Obstacles/LorryBarrier"}) {
        SCOPED_TRACE(path);
        Fixture g;
        EXPECT_TRUE(drive_into(g, path).failed);
    }
}

}  // namespace

namespace {

// The world is not still: the windmill's sails turn and the birds over the farm circle and
// flap their wings, at the pace of game time.
TEST(GameplayProps, TheWindmillTurnsAndTheBirdsCircleAndFlap) {
    test::ContentGame g;
    g.load("WorldPreview");
    const engine::Node& sails = g.node("/World/LandlordFarm/Windmill/Rotor");
    const engine::Node& bird = g.node("/World/LandlordFarm/Birds/Flock/Bird0");
    const engine::Node& wing = g.node("/World/LandlordFarm/Birds/Flock/Bird0/WingL");
    const glm::quat sails_before = sails.rotation();
    const glm::vec3 bird_before = bird.position();
    float flap = 0.0f;
    const glm::quat wing_before = wing.local_rotation;
    for (int frame = 0; frame < 120; ++frame) {
        g.frames(1);
        const glm::quat now = wing.local_rotation;
        flap = std::max(flap, glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(wing_before, now))))));
    }
    EXPECT_LT(std::abs(glm::dot(sails_before, sails.rotation())), 0.99f) << "the sails turn";
    EXPECT_GT(glm::length(bird.position() - bird_before), 3.0f) << "the bird flies on";
    EXPECT_GT(bird.position().y, 20.0f) << "high over the farm";
    EXPECT_GT(flap, 30.0f) << "its wings beat";
}

// Into a prop at a slant the truck glances off along it: it keeps moving, never stops dead.
TEST(GameplayProps, ASlantingHitGlancesAlongThePropAndKeepsTheTruckMoving) {
    for (const char* path : {"/Environment/LandlordFarm/FrontB", "/Environment/Scenery/Hedgerows/Hedgerow0",
                             "/Environment/AnimalMarket/HedgeL"}) {
        SCOPED_TRACE(path);
        Fixture g;
        engine::Node& prop = g.node(path);
        const auto* box = prop.find<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        const glm::vec3 centre = glm::vec3(prop.world_matrix() * glm::vec4(box->center, 1.0f));
        glm::vec3 normal = prop.forward();
        normal = glm::normalize(glm::vec3(normal.x, 0.0f, normal.z));
        const glm::vec3 along = glm::vec3(-normal.z, 0.0f, normal.x);
        const float half_depth = box->size.z * prop.lossy_scale().z * 0.5f;
        // 7 m out from the face, heading 25 degrees off along the prop, towards it.
        engine::Node& truck = g.node("/Truck");
        const glm::vec3 start = centre - normal * (half_depth + 7.0f) - along * 14.0f;
        const glm::vec3 heading = glm::normalize(along * std::cos(glm::radians(25.0f)) + normal * std::sin(glm::radians(25.0f)));
        truck.set_position({start.x, 1.0f, start.z});
        truck.set_rotation(glm::quatLookAtLH(heading, glm::vec3(0.0f, 1.0f, 0.0f)));
        truck.get<engine::Rigidbody>().set_velocity(glm::vec3(0.0f));
        g.frames(10);
        auto& input = g.engine.system<engine::Input>();
        input.set_axis_override("Vertical", 1.0f);
        float slowest_after_hit = 1e9f;
        bool hit = false;
        for (int i = 0; i < 300; ++i) {
            g.frames(1);
            const float gap = -glm::dot(truck.position() - centre, normal) - half_depth;
            hit = hit || gap < 2.0f;
            if (hit) slowest_after_hit = std::min(slowest_after_hit, glm::length(truck.get<engine::Rigidbody>().velocity()) * 3.6f);
            EXPECT_GT(gap, 0.8f) << "the truck went into the prop";
            if (gap <= 0.8f) break;
        }
        input.clear_axis_override("Vertical");
        EXPECT_TRUE(hit);
        EXPECT_GT(slowest_after_hit, 5.0f);
    }
}

}  // namespace
