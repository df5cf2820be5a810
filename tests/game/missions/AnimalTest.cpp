// The walking controller of the animals: movement and turning from the axes, upright
// keeping, and the rear-up, kick and idle actions with their clips, sounds and timing.
#include "WalkScene.h"

#include "engine/core/Registry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Node;
using test::Animal;

// Heading of a node's forward axis in degrees, 0 = +Z, 90 = +X (the right-hand side).
float heading(const Node& n) {
    const glm::vec3 f = n.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

template <typename Controller = game::WalkingAnimal>
struct Walk : test::WalkScene {
    Animal a;
    Walk() {
        a = animal<Controller>(root("Sheep"));
        a.sound->set_enabled(false);
        run();
        steps(1);  // start-up
    }
    std::string clip() const { return a.anim->current_clip(); }
    bool sound_playing(const std::string& clip_name, bool one_shot) {
        for (const auto& v : audio().voices_of(*a.sound))
            if (v.clip == clip_name && v.one_shot == one_shot && v.playing) return true;
        return false;
    }
};

struct Input {
    const char* name;
    float v = 0, h = 0;
    bool forward = false, backward = false, left = false, right = false;
};

struct Expected {
    float z;        // distance along +Z after one second
    float heading;  // degrees after one second
    bool walking;   // "Walk" clip
};

template <typename Controller>
void check_movement_rules() {
    // One second of physics steps at moveSpeed 4 and turnSpeed 90.
    const std::vector<std::pair<Input, Expected>> cases = {
        {{"no input"}, {0, 0, false}},
        {{"V 0.3 walks at full speed", 0.3f}, {4, 0, true}},
        {{"V -0.2 backs at full speed", -0.2f}, {-4, 0, true}},
        {{"held forward flag", 0, 0, true}, {4, 0, true}},
        {{"held backward flag", 0, 0, false, true}, {-4, 0, true}},
        {{"forward input wins over backward", 1, 0, false, true}, {4, 0, true}},
        {{"H 0.5 does not turn", 0, 0.5f}, {0, 0, false}},
        {{"H -0.79 does not turn", 0, -0.79f}, {0, 0, false}},
        {{"H 0.8f (just above 0.8) turns", 0, 0.8f}, {0, 90, true}},
        {{"H -0.8f (just below -0.8) turns", 0, -0.8f}, {0, -90, true}},
        {{"H 0.81 turns to the right", 0, 0.81f}, {0, 90, true}},
        {{"H -0.81 turns to the left", 0, -0.81f}, {0, -90, true}},
        {{"H 0.9 turns on the spot", 0, 0.9f}, {0, 90, true}},
        {{"flag left turns to the right", 0, 0, false, false, true}, {0, 90, true}},
        {{"flag right turns to the left", 0, 0, false, false, false, true}, {0, -90, true}},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.name);
        Walk<Controller> w;
        w.a.walker->forward = in.forward;
        w.a.walker->backward = in.backward;
        w.a.walker->left = in.left;
        w.a.walker->right = in.right;
        w.axis("Vertical", in.v);
        w.axis("Horizontal", in.h);
        w.play(1.0);
        EXPECT_NEAR(w.a.root->position().z, out.z, 1e-3f);
        EXPECT_NEAR(w.a.root->position().x, 0.0f, 1e-3f);
        EXPECT_NEAR(heading(*w.a.root), out.heading, 1e-2f);
        EXPECT_EQ(w.clip() == "Walk", out.walking);
        if (out.z != 0) {
            // Walking keeps its looping sound at half pitch.
            EXPECT_TRUE(w.a.sound->enabled());
            EXPECT_EQ(w.a.sound->clip, "walk");
            EXPECT_EQ(w.a.sound->pitch, 0.5f);
            EXPECT_TRUE(w.a.sound->loop);
        }
    }
}

TEST(AnimalController, MovementRulesAndTurnThresholds) { check_movement_rules<game::WalkingAnimal>(); }

TEST(AnimalController, SecondControllerIsRegisteredApartAndBehavesTheSame) {
    const engine::ScriptType* second = engine::Registry::find("Human_Controller2");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, engine::Registry::find("Human_Controller1"));
    for (const char* field : {"moveSpeed", "turnSpeed", "forward", "backward", "left", "right", "Person", "rb",
                              "_audiosource", "checksound", "walk", "_up", "kick"})
        EXPECT_NE(second->field(field), nullptr) << field;
    for (const char* op : {"_downstate", "Kick", "up"}) EXPECT_NE(second->operation(op), nullptr) << op;
    check_movement_rules<game::WalkingAnimalAlias>();
}

TEST(AnimalController, WalkingStepsFromTheHeadingAndKeepsTheClipWhenInputStops) {
    Walk w;
    w.a.root->set_euler_angles({0, 90, 0});  // facing +X
    w.axis("Vertical", 1);
    w.play(0.5);
    EXPECT_NEAR(w.a.root->position().x, 2.0f, 1e-3f);
    w.axis("Vertical", 0);
    w.play(1.0);
    EXPECT_NEAR(w.a.root->position().x, 2.0f, 1e-3f);
    EXPECT_EQ(w.clip(), "Walk");  // nothing returns it to "Idle"
}

TEST(AnimalController, KeysTurnOnlyInTheFrameTheyWentDown) {
    Walk w;
    w.axis("Horizontal", 0);  // the keys' own axis held at 0: only their edges count
    w.input().press_key(engine::Key::D, true);
    w.engine.frame(0.04);  // two physics steps in the frame the key went down
    EXPECT_NEAR(heading(*w.a.root), 2 * 90 * 0.02f, 1e-3f);
    w.steps(10);  // still held
    EXPECT_NEAR(heading(*w.a.root), 2 * 90 * 0.02f, 1e-3f);
    w.input().release_key(engine::Key::D);
    w.input().press_key(engine::Key::A, true);
    w.steps(5);
    EXPECT_NEAR(heading(*w.a.root), 90 * 0.02f, 1e-3f);
}

TEST(AnimalController, KeepsUprightButOnlyWhileEnabled) {
    Walk w;
    w.a.root->set_euler_angles({20, 30, 10});
    w.steps(1);
    const glm::vec3 e = w.a.root->euler_angles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 30.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    w.a.walker->set_enabled(false);
    w.a.root->set_euler_angles({20, 30, 10});
    w.axis("Vertical", 1);
    w.steps(5);
    EXPECT_NEAR(w.a.root->euler_angles().x, 20.0f, 1e-3f);
    EXPECT_NEAR(w.a.root->position().z, 0.0f, 1e-4f);  // a disabled controller does not walk
}

TEST(AnimalController, RearUpWhileWalkingSwapsTheSoundsAndForwardRestartsTheWalk) {
    Walk w;
    w.axis("Vertical", 1);
    w.steps(3);
    ASSERT_TRUE(w.a.sound->is_playing());  // the enabled source plays its walking clip
    EXPECT_FALSE(w.a.walker->checksound);

    engine::Log::clear();
    w.a.walker->rear_up();
    EXPECT_TRUE(engine::Log::contains("work"));
    EXPECT_FALSE(w.a.sound->is_playing());  // the walking sound stopped
    EXPECT_TRUE(w.sound_playing("rear", true));
    EXPECT_EQ(w.a.sound->clip, "rear");
    EXPECT_EQ(w.a.sound->pitch, 1.0f);
    EXPECT_FALSE(w.a.sound->loop);
    EXPECT_TRUE(w.a.walker->checksound);
    EXPECT_EQ(w.clip(), "Up");

    w.steps(1);  // forward still held: the walk comes back with its sound
    EXPECT_EQ(w.clip(), "Walk");
    EXPECT_FALSE(w.a.walker->checksound);
    EXPECT_TRUE(w.a.sound->is_playing());
    EXPECT_TRUE(w.sound_playing("walk", false));
    EXPECT_EQ(w.a.sound->pitch, 0.5f);
    EXPECT_TRUE(w.a.sound->loop);
    w.axis("Vertical", 0);

    // 2.7 s after the rear-up the clip goes to "Idle" and the sound off, walking or not.
    w.play(2.6);
    EXPECT_EQ(w.clip(), "Walk");
    w.play(0.14);
    EXPECT_EQ(w.clip(), "Idle");
    EXPECT_FALSE(w.a.sound->enabled());
}

TEST(AnimalController, RearUpEndIsHeldByAPause) {
    Walk w;
    w.a.walker->rear_up();
    w.play(1.0);
    w.pause();
    w.play(5.0);
    EXPECT_EQ(w.clip(), "Up");
    w.resume();
    w.play(1.66);
    EXPECT_EQ(w.clip(), "Up");
    EXPECT_TRUE(w.a.sound->enabled());
    w.play(0.08);
    EXPECT_EQ(w.clip(), "Idle");
    EXPECT_FALSE(w.a.sound->enabled());
}

TEST(AnimalController, KickPlaysOverTheWalkAndEachKickEndsOneSecondLater) {
    Walk w;
    w.axis("Vertical", 1);
    w.steps(3);
    w.axis("Vertical", 0);
    w.a.walker->kick_out();
    EXPECT_EQ(w.clip(), "Kick");
    EXPECT_TRUE(w.a.walker->checksound);
    EXPECT_TRUE(w.sound_playing("kick", true));
    EXPECT_TRUE(w.a.sound->is_playing());  // not stopped first
    EXPECT_EQ(w.a.sound->clip, "kick");
    EXPECT_EQ(w.a.sound->pitch, 1.0f);
    EXPECT_FALSE(w.a.sound->loop);

    w.play(0.5);
    w.a.walker->kick_out();  // a second kick half a second later
    w.play(0.46);
    EXPECT_EQ(w.clip(), "Kick");
    w.play(0.08);  // the first kick's end
    EXPECT_EQ(w.clip(), "Idle");
    EXPECT_FALSE(w.a.sound->enabled());
    w.a.anim->cross_fade("Walk");
    w.play(0.4);
    EXPECT_EQ(w.clip(), "Walk");
    w.play(0.08);  // the second kick's end
    EXPECT_EQ(w.clip(), "Idle");
}

TEST(AnimalController, ActionsWorkOnADisabledControllerAndUpReturnsToIdle) {
    test::WalkScene s;
    Animal a = s.animal(s.root("Camel"));
    a.walker->set_enabled(false);  // riding in the truck: never started
    s.run();
    s.steps(1);
    a.walker->kick_out();
    EXPECT_EQ(a.anim->current_clip(), "Kick");
    EXPECT_TRUE(a.sound->enabled());
    a.walker->up();
    EXPECT_EQ(a.anim->current_clip(), "Idle");
    EXPECT_FALSE(a.sound->enabled());
    a.walker->rear_up();
    EXPECT_EQ(a.anim->current_clip(), "Up");
    s.play(2.76);
    EXPECT_EQ(a.anim->current_clip(), "Idle");
    EXPECT_EQ(engine::Log::error_count(), 0);
}

}  // namespace

namespace {

// A sheep as the prefabs build it (a dynamic body standing on the ground, its body box on a
// child) in front of a fence 3 m ahead.
struct AtFence : test::WalkScene {
    Animal a;
    Node* fence = nullptr;
    explicit AtFence(float fence_yaw = 0.0f) {
        ground();
        Node& sheep = root("Sheep");
        a = animal(sheep);
        a.rb->is_kinematic = false;
        a.rb->use_gravity = true;
        a.rb->freeze_rotation_x = a.rb->freeze_rotation_z = true;
        Node& body = child(sheep, "BodyCollider");
        box(body, {0.7f, 1.0f, 0.9f}).center = {0, 0.5f, 0};
        fence = &root("Fence", {0, 0, 3});
        fence->set_local_euler_angles({0, fence_yaw, 0});
        box(*fence, {8.0f, 1.2f, 0.25f}).center = {0, 0.6f, 0};
        a.sound->set_enabled(false);
        run();
        steps(1);
    }
};

}  // namespace

TEST(AnimalController, WalkingIntoAFenceStopsAtItWithoutJitter) {
    AtFence f;
    f.axis("Vertical", 1);
    f.play(3.0);  // far more than the 3 m to the fence
    const glm::vec3 stopped = f.a.root->position();
    // The body's front (0.45 m ahead of its origin) stops at the fence's face (z = 2.875).
    EXPECT_LT(stopped.z + 0.45f, 2.875f + 0.01f);
    EXPECT_GT(stopped.z + 0.45f, 2.875f - 0.15f);
    // Holding forward against it does not shake the animal.
    float wander = 0.0f;
    for (int i = 0; i < 50; ++i) {
        f.steps(1);
        wander = std::max(wander, glm::distance(f.a.root->position(), stopped));
    }
    EXPECT_LT(wander, 0.01f);
    EXPECT_EQ(f.a.anim->current_clip(), "Walk");
}

TEST(AnimalController, WalkingIntoAFenceAtAnAngleSlidesAlongIt) {
    AtFence f(30.0f);  // the fence turned a little: the sheep meets it at 60 degrees
    f.axis("Vertical", 1);
    f.play(3.0);
    const glm::vec3 p = f.a.root->position();
    // It went along the fence (towards -x, where the fence recedes) and never through it.
    EXPECT_LT(p.x, -1.0f);
    const glm::vec3 n = f.fence->forward();
    EXPECT_LT(glm::dot(p - f.fence->position(), n), -0.4f);
}
