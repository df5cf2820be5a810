// The rider controller: the axes and the four hold-to-move buttons walk and turn the mount, the
// Animator's "walk" and "back" follow, and the kept quirks (crossed turn flags, key edges only,
// no dead zone, the resting last test).
#include "../missions/WalkScene.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "game/missions/RiderController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Node;

float heading(const Node& n) {
    const glm::vec3 f = n.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

struct Ride : test::WalkScene {
    Node* mount = nullptr;
    engine::Animator* gait = nullptr;
    game::RiderController* rider = nullptr;
    Ride() {
        mount = &root("Elephant");
        auto& body = mount->add<engine::Rigidbody>();
        body.is_kinematic = true;
        body.use_gravity = false;
        gait = &mount->add<engine::Animator>();
        gait->parameters = {{"walk", false, false}, {"back", false, false}};
        rider = &mount->add<game::RiderController>();
        rider->moveSpeed = 4;
        rider->turnSpeed = 90;
        run();
        steps(1);  // start-up
    }
    bool walk() const { return gait->get_bool("walk"); }
    bool back() const { return gait->get_bool("back"); }
    bool call(const char* op) { return engine::Registry::call(*rider, op); }
};

TEST(RiderController, AxesAndFlagsMoveAndTurnTheMount) {
    struct Case {
        const char* name;
        float v, h, run;
        const char* press;  // a direction button held, or nullptr
        float z, heading;   // after one second
        bool walk, back;    // the Animator after the last step
    };
    for (const Case& c : {
             Case{"V 0.3 walks at full speed", 0.3f, 0, 0, nullptr, 4, 0, true, false},
             Case{"V -1 backs", -1, 0, 0, nullptr, -4, 0, false, true},
             Case{"forward button with V 0 walks", 0, 0, 0, "_forwad", 4, 0, true, false},
             Case{"backward button with V 0 backs", 0, 0, 0, "_backward", -4, 0, false, true},
             Case{"forward button with run held keeps the gait", 0, 0, 1, "_forwad", 4, 0, true, false},
             Case{"backward button with V > 0: the forward move wins", 1, 0, 0, "_backward", 4, 0, true, false},
             Case{"H -0.01 already turns left", 0, -0.01f, 0, nullptr, 0, -90, false, false},
             Case{"H 0.5 turns right", 0, 0.5f, 1, nullptr, 0, 90, true, false},
             Case{"_left turns towards the right-hand side, walking", 0, 0, 0, "_left", 0, 90, true, false},
             Case{"_right turns towards the left-hand side, walking", 0, 0, 0, "_right", 0, -90, true, false},
         }) {
        SCOPED_TRACE(c.name);
        Ride r;
        r.axis("Vertical", c.v);
        r.axis("Horizontal", c.h);
        r.axis("run", c.run);
        if (c.press) {
            ASSERT_TRUE(r.call(c.press));
        }
        r.play(1.0);
        EXPECT_NEAR(r.mount->position().z, c.z, 1e-3f);
        EXPECT_NEAR(heading(*r.mount), c.heading, 1e-2f);
        EXPECT_EQ(r.walk(), c.walk);
        EXPECT_EQ(r.back(), c.back);
    }
}

TEST(RiderController, AButtonClearsItsOppositeAndReleaseClearsAllFour) {
    Ride r;
    ASSERT_TRUE(r.call("_forwad"));
    ASSERT_TRUE(r.call("_left"));
    EXPECT_TRUE(r.rider->forward && r.rider->left && r.rider->stop);
    ASSERT_TRUE(r.call("_backward"));
    EXPECT_FALSE(r.rider->forward);
    EXPECT_TRUE(r.rider->backward && r.rider->left);  // forward-and-turn pairs stay independent
    ASSERT_TRUE(r.call("_right"));
    EXPECT_FALSE(r.rider->left);
    EXPECT_TRUE(r.rider->right && r.walk());
    ASSERT_TRUE(r.call("_upstate"));
    EXPECT_FALSE(r.rider->forward || r.rider->backward || r.rider->left || r.rider->right || r.rider->stop);
    EXPECT_FALSE(r.walk() || r.back());
    const glm::vec3 at = r.mount->position();
    r.play(0.5);
    EXPECT_EQ(r.mount->position(), at);
}

TEST(RiderController, KeysTurnOnlyInTheFrameTheyWentDown) {
    Ride r;
    r.axis("Horizontal", 0);  // the keys' own axis held at 0: only their edges count
    r.input().press_key(engine::Key::A, true);
    r.engine.frame(0.04);  // two physics steps in the frame the key went down
    EXPECT_NEAR(heading(*r.mount), -2 * 90 * 0.02f, 1e-3f);
    r.steps(10);  // still held
    EXPECT_NEAR(heading(*r.mount), -2 * 90 * 0.02f, 1e-3f);
}

TEST(RiderController, ButtonsWorkBeforeTheFirstStep) {
    // A press can come in the frame the mount appears, before its start-up took the Animator.
    test::WalkScene s;
    Node& mount = s.root("Elephant");
    mount.add<engine::Rigidbody>().use_gravity = false;
    auto& gait = mount.add<engine::Animator>();
    gait.parameters = {{"walk", false, false}, {"back", false, false}};
    auto& rider = mount.add<game::RiderController>();
    s.run();
    engine::Log::clear();
    ASSERT_TRUE(engine::Registry::call(rider, "_left"));
    EXPECT_TRUE(gait.get_bool("walk"));
    EXPECT_EQ(engine::Log::error_count(), 0);
}

}  // namespace

// In the game's own content the level-2 elephant is the mount: the pad's arrows hold its
// direction flags, wired so that each arrow turns the way it points.
#include "engine/store/StoreSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/state/AnimalMode.h"
#include "tests/game/ContentGame.h"

namespace {

// The Gameplay scene on the horse campaign's level 2, a few frames in.
struct LevelTwoGame : test::ContentGame {
    LevelTwoGame() {
        for (const auto& m : game::kModes) engine::save_store().set_int(m.flag, m.mode == game::AnimalMode::Horse ? 1 : 0);
        engine::save_store().set_int("HLevel", 2);
        loaded = engine.load_scene("Gameplay");
        if (loaded) engine.frames(3, test::kFrame);
    }
    bool loaded = false;
};

TEST(RiderControllerContent, TheLevelTwoPadWalksTheElephantAndEachArrowTurnsItsOwnWay) {
    LevelTwoGame game;
    engine::Engine& engine = game.engine;
    ASSERT_TRUE(game.loaded);

    const std::string pad = "/Modes/HorseMode/Levels/Level2/Elephant/RiderPad/";
    Node* elephant = engine.scene()->find_path("/Modes/HorseMode/Levels/Level2/Elephant");
    ASSERT_NE(elephant, nullptr);
    ASSERT_NE(elephant->find<game::RiderController>(), nullptr);
    auto& ui = engine.system<engine::UiSystem>();
    auto hold = [&](const std::string& button, double seconds) {
        std::string why;
        ASSERT_TRUE(ui.press(pad + button, &why)) << why;
        engine.frames(static_cast<int>(seconds * 60), test::kFrame);
        ASSERT_TRUE(ui.release(pad + button, &why)) << why;
        engine.frames(2, test::kFrame);
    };

    const glm::vec3 start = elephant->position();
    const glm::vec3 ahead = elephant->forward();
    hold("Forward", 1.0);
    EXPECT_GT(glm::dot(elephant->position() - start, ahead), 1.5f);
    EXPECT_FALSE(elephant->get<game::RiderController>().forward);  // the release cleared it

    const float facing = heading(*elephant);
    hold("Left", 0.5);
    EXPECT_LT(heading(*elephant), facing - 10.0f);
    hold("Right", 1.0);
    EXPECT_GT(heading(*elephant), facing + 10.0f);

    // While a pad button is held the elephant shows its gait, and rests once it is let go.
    auto& gait = elephant->get<engine::Animator>();
    std::string why;
    for (const char* button : {"Forward", "Back", "Left"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(ui.press(pad + button, &why)) << why;
        engine.frames(20, test::kFrame);
        const bool backing = std::string(button) == "Back";
        EXPECT_EQ(gait.get_bool("walk"), !backing);
        EXPECT_EQ(gait.get_bool("back"), backing);
        ASSERT_TRUE(ui.release(pad + button, &why)) << why;
        engine.frames(2, test::kFrame);
        EXPECT_FALSE(gait.get_bool("walk") || gait.get_bool("back"));
    }
    EXPECT_EQ(engine::Log::error_count(), 0);
}

}  // namespace

// One pointer (a mouse, one thumb) on the level-2 rider pad, as on the walk pad: walking goes
// on while a turn press follows the walk press within the grace or the held pointer slides
// onto an arrow, so the elephant walks and turns at once; it stops once the turn is let go and
// the grace has run out. Each row starts from rest; the pointer presses where each button is
// drawn.
#include "engine/input/Input.h"
#include "engine/ui/LayoutCheck.h"

namespace {

TEST(RiderControllerContent, OnePointerWalksAndTurnsTheElephantAtOnce) {
    LevelTwoGame game;
    engine::Engine& engine = game.engine;
    ASSERT_TRUE(game.loaded);
    Node* elephant = engine.scene()->find_path("/Modes/HorseMode/Levels/Level2/Elephant");
    ASSERT_NE(elephant, nullptr);
    auto& input = engine.system<engine::Input>();
    auto& ui = engine.system<engine::UiSystem>();
    auto& gait = elephant->get<engine::Animator>();

    const std::string pad = "/Modes/HorseMode/Levels/Level2/Elephant/RiderPad/";
    auto at = [&](const char* button) {
        for (const auto& box : engine::live_controls(ui))
            if (box.path == pad + button) {
                const glm::vec2 c = (box.min + box.max) * 0.5f;
                return glm::vec2{c.x, 720.0f - c.y};  // window pixels, y down
            }
        ADD_FAILURE() << button << " is not live";
        return glm::vec2{0.0f};
    };

    enum Op { Down, Drag, Up, Wait };
    struct Step {
        Op op;
        const char* button = nullptr;
        float seconds = 0.0f;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        bool walks_while_turning;  // over the last step: moved forward and turned left
    };
    const std::vector<Row> rows = {
        {"walk, let go, then left within the grace: walks on while turning",
         {{Down, "Forward"}, {Wait, nullptr, 0.3f}, {Up}, {Wait, nullptr, 0.2f}, {Down, "Left"}, {Wait, nullptr, 1.0f}},
         true},
        {"walk held, slid onto left: walks on while turning",
         {{Down, "Forward"}, {Wait, nullptr, 0.3f}, {Drag, "Left"}, {Wait, nullptr, 1.0f}},
         true},
        {"walk, let go, left after the grace: turns on the spot",
         {{Down, "Forward"}, {Wait, nullptr, 0.3f}, {Up}, {Wait, nullptr, 0.8f}, {Down, "Left"}, {Wait, nullptr, 1.0f}},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        glm::vec3 start{0.0f};
        float facing = 0.0f;
        for (const Step& st : row.steps) {
            // the last step is measured
            start = elephant->position();
            facing = heading(*elephant);
            switch (st.op) {
                case Down: input.press_pointer(at(st.button)); break;
                case Drag: input.move_pointer(at(st.button)); break;
                case Up: input.release_pointer(); break;
                case Wait: break;
            }
            const int frames = st.op == Wait ? static_cast<int>(std::lround(st.seconds * 60.0f)) : 1;
            engine.frames(frames, test::kFrame);
        }
        const glm::vec3 d = elephant->position() - start;
        const float moved = glm::length(glm::vec2{d.x, d.z});
        const float turned = std::remainder(heading(*elephant) - facing, 360.0f);
        EXPECT_LT(turned, -20.0f) << "the left arrow turns left";
        if (row.walks_while_turning) {
            EXPECT_GT(moved, 1.0f) << "walks on while turning";
        } else {
            EXPECT_LT(moved, 0.3f) << "turns on the spot";
        }
        EXPECT_TRUE(gait.get_bool("walk")) << "shows its walk while it turns";
        // Let go: the elephant stops and rests.
        input.release_pointer();
        engine.frames(60, test::kFrame);
        const glm::vec3 rest = elephant->position();
        engine.frames(30, test::kFrame);
        const glm::vec3 drift = elephant->position() - rest;
        EXPECT_LT(glm::length(glm::vec2{drift.x, drift.z}), 0.1f) << "stopped after the turn was let go (walking covers 1.25 m)";
        EXPECT_FALSE(gait.get_bool("walk") || gait.get_bool("back"));
    }
    EXPECT_EQ(engine::Log::error_count(), 0);
}

}  // namespace
