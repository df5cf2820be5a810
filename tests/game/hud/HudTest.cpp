/*
 * Builds small scenes of plain nodes around the map, the hint panel, the pause keys and the
 * floating pointer, and checks what a player would see. The scene tests wire their components by
 * pointer, call run(), and then step frames before reading lengths, labels, positions or the time
 * scale. One ArrowTarget holds the driving goal that map and pointer share, and an active follow
 * camera moves both from the truck to the walked animal. A change to a node or to the arrow's
 * target shows after a further frame, so a step stands between the change and its check.
 */
#include "../GameFixture.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"
#include "game/fx/Guidance.h"
#include "game/fx/ArrowTarget.h"
#include "game/hud/FirstTimeHint.h"
#include "game/hud/GuidePointer.h"
#include "game/hud/Minimap.h"
#include "game/hud/PauseKeys.h"
#include "game/missions/GameplayFlow.h"
#include "game/missions/Zones.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using engine::Node;

// A road piece as the world content builds it: a box mesh stretched along its own x axis.
Node& road(test::GameFixture& f, Node& roads, glm::vec3 centre, float length, float yaw) {
    auto piece = std::make_unique<Node>("Road");
    piece->local_position = centre;
    piece->local_scale = {length, 0.05f, 8.0f};
    // A yaw of 90 degrees lays the long axis along z, which is how one helper makes both east-west
    // and north-south roads.
    piece->set_local_euler_angles({0, yaw, 0});
    piece->add<engine::MeshRenderer>();
    // The parent takes ownership of the piece; the reference returned stays good as long as the
    // parent keeps it.
    return roads.add_child(std::move(piece));
}

// The roads of the route tests: east-west through the origin, and north-south at x = 60 with z
// from 0 to 100, so a way from the west to the north turns once, at (60, 0).
Node& corner_roads(test::GameFixture& f) {
    Node& roads = f.node("Roads");
    road(f, roads, {0, 0, 0}, 200, 0);
    // Centred on z = 50 and 100 long, so its near end sits exactly on the middle line of the first
    // road. That contact is what lets a route turn from one road into the other.
    road(f, roads, {60, 0, 50}, 100, 90);
    return roads;
}

TEST(Minimap, ShowsTheWayAlongTheRoadsToTheArrowsGoalAndItsLength) {
    test::GameFixture f;
    Node& roads = corner_roads(f);
    Node& truck = f.node("Truck");
    truck.local_position = {-40, 0, 0};
    Node& market = f.node("Market");
    market.local_position = {60, 0, 70};
    Node& arrow_node = f.node("Arrow");
    auto& arrow = arrow_node.add<game::ArrowTarget>();
    arrow._target = &market;
    Node& label = f.node("Distance");
    auto& text = label.add<engine::Text>();
    Node& map_node = f.node("Minimap");
    auto& map = map_node.add<game::Minimap>();
    map.roads = &roads;
    map.player = &truck;
    map.arrow = &arrow;
    map.distance_text = &text;
    f.run();
    f.frames(2);
    // From x = -40 to the corner at x = 60 is 100 m, and from there up to z = 70 is another 70 m.
    // The straight line would be about 122 m, so the two cannot be confused.
    EXPECT_NEAR(map.route().length, 100.0f + 70.0f, 0.5f);
    EXPECT_EQ(text.text, "170 m");
    EXPECT_TRUE(map.has_goal());

    // A new goal for the arrow is the map's new goal at once.
    Node& far = f.node("Farm");
    // 1460 m from the truck at x = -40, which the label rounds to 1.5 km. The road ends at x =
    // -100, so most of this way is off the road.
    far.local_position = {-1500, 0, 0};
    arrow._target = &far;
    f.frames(1);
    EXPECT_EQ(text.text, "1.5 km");

    // With no target there is no goal, and the label has to be emptied rather than keep its last
    // distance.
    arrow._target = nullptr;
    f.frames(1);
    EXPECT_FALSE(map.has_goal());
    EXPECT_EQ(text.text, "");
}

TEST(Minimap, FollowsTheWalkedAnimalWhileTheFollowCameraIsOn) {
    test::GameFixture f;
    Node& truck = f.node("Truck");
    Node& sheep = f.node("Sheep");
    sheep.local_position = {5, 0, 7};
    // The camera's node starts inactive. Whether it is active is what tells the map to follow the
    // truck or the camera's target.
    Node& cam_node = f.node("FollowCamera", false);
    auto& cam = cam_node.add<engine::FollowCamera>();
    cam.target = &sheep;
    auto& map = f.node("Minimap").add<game::Minimap>();
    map.player = &truck;
    map.follow_camera = &cam;
    f.run();
    f.frames(1);
    EXPECT_FALSE(map.walking());
    EXPECT_EQ(map.centre(), glm::vec2(0, 0));
    cam_node.set_active(true);
    f.frames(1);
    EXPECT_TRUE(map.walking());
    // Map points are (x, z) of the world position, so the sheep at (5, 0, 7) is at (5, 7).
    EXPECT_EQ(map.centre(), glm::vec2(5, 7));
    // The truck's own place is still reported while the map is centred on the animal.
    EXPECT_EQ(map.truck(), glm::vec2(0, 0));
}

TEST(Minimap, AWalkedAnimalsWayIsTheStraightLineToItsGoalWhileTheTrucksKeepsToTheRoads) {
    test::GameFixture f;
    Node& roads = corner_roads(f);
    Node& truck = f.node("Truck");
    truck.local_position = {-40, 0, 0};
    Node& sheep = f.node("Sheep");
    // The sheep stands exactly where the truck does, so the two lengths differ only because of the
    // way they are measured.
    sheep.local_position = {-40, 0, 0};
    Node& pen = f.node("Pen");
    pen.local_position = {55, 0, 60};  // just off the side road
    auto& arrow = f.node("Arrow").add<game::ArrowTarget>();
    arrow._target = &pen;
    Node& cam_node = f.node("FollowCamera", false);
    auto& cam = cam_node.add<engine::FollowCamera>();
    cam.target = &sheep;
    auto& map = f.node("Minimap").add<game::Minimap>();
    map.roads = &roads;
    map.player = &truck;
    map.arrow = &arrow;
    map.follow_camera = &cam;
    f.run();
    f.frames(1);
    // The truck: along the road and up the side road rather than 112 m across the field.
    EXPECT_NEAR(map.route().length, 100.0f + 60.0f + 5.0f, 0.5f);
    cam_node.set_active(true);
    f.frames(1);
    EXPECT_NEAR(map.route().length, glm::distance(glm::vec2(-40, 0), glm::vec2(55, 60)), 0.01f);
    // Only the start and the goal: a single straight piece with no road corner in between.
    ASSERT_EQ(map.route().points.size(), 2u);
}

// The map has no roads here, so the way is the straight line to the market at the origin, and
// moving the truck sets its length directly.
TEST(Minimap, AChangeOfWayForTheSameGoalEasesTheReadoutOverASecond) {
    test::GameFixture f;
    Node& truck = f.node("Truck");
    truck.local_position = {-154, 0, 0};
    Node& market = f.node("Market");
    auto& arrow = f.node("Arrow").add<game::ArrowTarget>();
    arrow._target = &market;
    auto& text = f.node("Distance").add<engine::Text>();
    auto& map = f.node("Minimap").add<game::Minimap>();
    map.player = &truck;
    map.arrow = &arrow;
    map.distance_text = &text;
    f.run();
    f.frames(2);
    EXPECT_EQ(text.text, "154 m");
    // Driving on towards the goal, the readout is the way's length frame by frame.
    for (int i = 0; i < 10; ++i) {
        // Half a metre a frame is ordinary driving. It must not set off the easing, or the readout
        // would lag behind the truck. Ten of these steps take the length from 154 m to 149 m.
        truck.local_position = truck.local_position + glm::vec3(0.5f, 0, 0);
        f.frames(1);
        EXPECT_FLOAT_EQ(map.shown_length(), map.route().length);
    }
    // The way grows by 104 m at once (another road): the readout climbs to it over a second.
    const float before = map.shown_length();
    // Puts the truck at x = -253, so the way jumps from 149 m to 253 m within one frame while the
    // goal stays the same.
    truck.local_position = truck.local_position - glm::vec3(104.0f, 0, 0);
    f.frames(1);
    EXPECT_LT(map.shown_length(), before + 5.0f);
    // With the frame before, this makes 30 frames, half a second, so the readout should be about
    // half of the 104 m up, which is the 52 checked next.
    f.frames(29);
    EXPECT_NEAR(map.shown_length(), before + 52.0f, 4.0f);
    float last = map.shown_length();
    // 31 more frames take the climb just past its full second, after which the readout must equal
    // the way's length again.
    for (int i = 0; i < 31; ++i) {
        f.frames(1);
        EXPECT_GE(map.shown_length(), last) << "never back down while it climbs";
        last = map.shown_length();
    }
    EXPECT_FLOAT_EQ(map.shown_length(), map.route().length);
    EXPECT_EQ(text.text, "253 m");
    // A new goal is shown at once.
    Node& farm = f.node("Farm");
    // Straight across from the truck at x = -253, so exactly 400 m. A single frame is enough,
    // because a different goal skips the easing.
    farm.local_position = {-253, 0, 400};
    arrow._target = &farm;
    f.frames(1);
    EXPECT_EQ(text.text, "400 m");
}

// The pixels (centres sampled) each colour covers, and how many quads cover each.
std::map<std::pair<int, int>, int> coverage(const engine::UiDrawList& list, int size) {
    // Pixels that nothing covers get no entry, so comparing two of these maps compares the covered
    // area as well as the counts.
    std::map<std::pair<int, int>, int> out;
    for (const engine::UiQuad& q : list.quads)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                // The rectangle holds x, y, width and height. The near edge counts and the far
                // edge does not, so two quads that share an edge never both claim a pixel.
                if (cx >= q.rect.x && cx < q.rect.x + q.rect.z && cy >= q.rect.y && cy < q.rect.y + q.rect.w)
                    ++out[{x, y}];
            }
    return out;
}

// A map line's squares: runs of opaque squares along a row or a column become one rectangle
// over the same pixels; squares that only touch corners, translucent ones and runs broken by a
// gap stay apart, and no pixel is covered that the squares did not cover.
TEST(Minimap, LineSquaresJoinIntoRectanglesOverTheSamePixels) {
    using engine::UiBox;
    // Builds n squares of the given size, the i-th with its corner at from + step * i. A step
    // smaller than the size makes neighbours overlap: 3.4 against 5.7 leaves 2.3 in common.
    auto row = [](glm::vec2 from, glm::vec2 step, int n, float size) {
        std::vector<UiBox> out;
        for (int i = 0; i < n; ++i) {
            const glm::vec2 p = from + step * static_cast<float>(i);
            out.push_back({p, p + glm::vec2(size)});
        }
        return out;
    };
    // Takes the first list by value, so appending to it leaves the caller's list as it was.
    auto joined = [](std::vector<UiBox> a, const std::vector<UiBox>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const glm::vec4 opaque{0.6f, 0.7f, 0.7f, 1.0f};
    const glm::vec4 translucent{0.6f, 0.7f, 0.7f, 0.5f};
    struct Case {
        const char* what;
        std::vector<UiBox> squares;
        glm::vec4 color;
        std::size_t quads;
    };
    // The squares stay within the 64 by 64 area that is sampled; the long row, for instance, ends
    // at 2.3 + 14 * 3.4 + 5.7 = 55.6. In the broken row the first run ends at 14 and the second
    // starts at 30, so one rectangle over both would cover pixels that no square did.
    const Case cases[] = {
        {"a row, overlapping", row({2.3f, 10.2f}, {3.4f, 0.0f}, 15, 5.7f), opaque, 1},
        {"a column, overlapping", row({30.1f, 1.7f}, {0.0f, 3.4f}, 15, 5.7f), opaque, 1},
        {"a row of squares that just touch", row({0.0f, 20.0f}, {4.0f, 0.0f}, 10, 4.0f), opaque, 1},
        {"a diagonal", row({1.0f, 1.0f}, {3.0f, 3.0f}, 12, 5.0f), opaque, 12},
        {"a translucent row keeps its overlaps", row({2.3f, 10.2f}, {3.4f, 0.0f}, 15, 5.7f), translucent, 15},
        {"a row broken by a gap", joined(row({0, 5}, {3, 0}, 4, 5), row({30, 5}, {3, 0}, 4, 5)), opaque, 2},
        {"a row, then a column from its end",
         joined(row({0, 0}, {3, 0}, 5, 5), row({12, 3}, {0, 3}, 5, 5)), opaque, 2},
    };
    auto font = std::make_shared<engine::Font>();
    constexpr int kSize = 64;
    for (const Case& c : cases) {
        engine::UiDrawList merged, apart;
        engine::UiDrawContext merged_ctx{merged, *font, 1.0f, static_cast<float>(kSize)};
        engine::UiDrawContext apart_ctx{apart, *font, 1.0f, static_cast<float>(kSize)};
        game::fill_squares(merged_ctx, c.squares, c.color);
        // The reference drawing: one fill for each square with no joining. The joined drawing has
        // to cover the same pixels.
        for (const UiBox& b : c.squares) apart_ctx.fill(b, c.color);
        EXPECT_EQ(merged.quads.size(), c.quads) << c.what;
        for (const auto& q : merged.quads) EXPECT_EQ(q.color, c.color) << c.what;
        auto want = coverage(apart, kSize);
        // Counts are levelled for opaque colours only. With a translucent colour each further
        // layer changes the blend, so there the number of layers must match too.
        if (c.color.a >= 1.0f)
            for (auto& [pixel, n] : want) n = 1;  // an opaque colour covered twice looks as covered once
        auto got = coverage(merged, kSize);
        if (c.color.a >= 1.0f)
            for (auto& [pixel, n] : got) n = 1;
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(Minimap, DistanceLabels) {
    EXPECT_EQ(game::Minimap::distance_label(0), "0 m");
    EXPECT_EQ(game::Minimap::distance_label(84.6f), "85 m");
    EXPECT_EQ(game::Minimap::distance_label(999.4f), "999 m");
    // The unit is chosen after rounding: 999.6 rounds to 1000 m and is therefore written as 1.0
    // km, never as "1000 m".
    EXPECT_EQ(game::Minimap::distance_label(999.6f), "1.0 km");
    EXPECT_EQ(game::Minimap::distance_label(2345), "2.3 km");
}

// One watched controls node and one hint panel, for tests that turn the controls on and off and
// look at the panel.
struct HintScene {
    test::GameFixture f;
    Node* controls = nullptr;
    Node* panel = nullptr;
    game::FirstTimeHint* hint = nullptr;
    engine::Text* text = nullptr;

    // controls_on says whether the controls already show when the scene starts. The hint's fields
    // are filled before run(), so it never runs half set up.
    void build(bool controls_on) {
        controls = &f.node("TruckControls", controls_on);
        panel = &f.node("Hint", false);
        text = &panel->add<engine::Text>();
        hint = &f.node("DriveHint").add<game::FirstTimeHint>();
        hint->watch.items().emplace_back(controls);
        hint->hint = panel;
        hint->text = text;
        hint->key = "HintDriveShown";
        hint->message = "Drive!";
        hint->seconds = 5;
        f.run();
    }
};

TEST(FirstTimeHint, ShowsOnceWhenTheControlsFirstShowAndIsRemembered) {
    {
        // The inner block ends this scene before the next one is built, so two fixtures never live
        // at the same time.
        HintScene s;
        s.build(false);
        s.f.frames(3);
        EXPECT_FALSE(s.panel->active_self()) << "no controls yet, no hint";
        s.controls->set_active(true);
        s.f.frames(1);
        EXPECT_TRUE(s.panel->active_self());
        EXPECT_EQ(s.text->text, "Drive!");
        // The flag is stored as soon as the hint appears, not when it closes, so leaving the scene
        // early still counts as having seen it.
        EXPECT_EQ(engine::save_store().get_int("HintDriveShown"), 1);
        // A pause keeps it up; it goes after its seconds of play.
        s.f.engine.set_time_scale(0);
        // Six seconds is longer than the hint's five, so it can only still be up if the countdown
        // stands still at time scale 0.
        s.f.seconds(6);
        EXPECT_TRUE(s.panel->active_self());
        s.f.engine.set_time_scale(1);
        s.f.seconds(5.1);
        EXPECT_FALSE(s.panel->active_self());
        // Hides the controls and shows them again, the same change that brought the hint up the
        // first time.
        s.controls->set_active(false);
        s.f.frames(1);
        s.controls->set_active(true);
        s.f.frames(2);
        EXPECT_FALSE(s.panel->active_self()) << "shown once in the scene";
    }
    {
        // The next scene on the same store: the hint was seen, it stays away.
        HintScene s;
        // Written by hand, so this half does not depend on what the scene above left in the store.
        engine::save_store().set_int("HintDriveShown", 1);
        s.build(true);
        s.f.frames(3);
        EXPECT_FALSE(s.panel->active_self());
    }
}

TEST(FirstTimeHint, ATapClosesItEarly) {
    HintScene s;
    // A stored 0 counts as not yet seen.
    engine::save_store().set_int("HintDriveShown", 0);
    s.build(true);
    s.f.frames(1);
    ASSERT_TRUE(s.panel->active_self());
    s.hint->close();
    EXPECT_FALSE(s.panel->active_self());
    // The controls are still showing, so this makes sure that they do not bring a closed hint
    // back.
    s.f.seconds(1);
    EXPECT_FALSE(s.panel->active_self());
}

// A pause panel driven by the keys component through its action strings, with a level-complete
// node that can block it. Both panels start hidden.
struct PauseScene {
    test::GameFixture f;
    Node* panel = nullptr;
    Node* complete = nullptr;
    PauseScene() {
        panel = &f.node("PausePanel", false);
        complete = &f.node("LevelComplete", false);
        Node& flow = f.node("Gameplay");
        flow.add<game::GameplayFlow>()._pausepannel = panel;
        auto& keys = f.node("Canvas").add<game::PauseKeys>();
        keys.pause_panel = panel;
        // The actions are found by path, so the node part has to match the name "Gameplay" given
        // above. Renaming that node would cut the keys off from the pause.
        keys.on_pause.items() = {"/Gameplay#MoodManager._pause"};
        keys.on_resume.items() = {"/Gameplay#MoodManager._resume"};
        // While a node in this list is active, the keys neither pause nor resume.
        keys.blockers.items().emplace_back(complete);
        f.run();
        f.frames(1);
    }
    void key(engine::Key k) {
        // Pressing goes through the engine's input system, and two frames are stepped before the
        // result is read.
        f.engine.system<engine::Input>().press_key(k);
        f.frames(2);
    }
    void pad_back() {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.which = 3;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_BACK;
        f.engine.system<engine::Input>().handle_event(e);
        f.frames(1);
        // The same event is sent again as a release. Without it the button would still be held,
        // and the next call would not be a fresh press.
        e.type = SDL_CONTROLLERBUTTONUP;
        f.engine.system<engine::Input>().handle_event(e);
        f.frames(1);
    }
    // Time scale and panel must agree. With one changed and not the other, both paused() and
    // running() are false, so a half-done switch fails either check.
    bool paused() const { return engine::Time::time_scale() == 0 && panel->active_self(); }
    bool running() const { return engine::Time::time_scale() == 1 && !panel->active_self(); }
};

TEST(PauseKeys, EscPAndThePadsBackButtonPauseAndResume) {
    PauseScene s;
    s.key(engine::Key::Escape);
    EXPECT_TRUE(s.paused());
    s.key(engine::Key::Escape);
    EXPECT_TRUE(s.running());
    s.key(engine::Key::P);
    EXPECT_TRUE(s.paused());
    s.key(engine::Key::P);
    EXPECT_TRUE(s.running());
    s.pad_back();
    EXPECT_TRUE(s.paused());
    s.pad_back();
    EXPECT_TRUE(s.running());
    // Comes last, with the game running, so a key that wrongly paused would show at once.
    s.key(engine::Key::A);
    EXPECT_TRUE(s.running()) << "other keys do not pause";
}

TEST(PauseKeys, AFinishedLevelIsNeitherPausedNorResumed) {
    PauseScene s;
    s.complete->set_active(true);
    s.f.engine.set_time_scale(0);  // as a completion leaves it
    s.key(engine::Key::Escape);
    // The time scale is already 0, so it alone could not reveal a wrong pause; the panel staying
    // hidden does. The time scale checks cover the other direction, a wrong resume.
    EXPECT_FALSE(s.panel->active_self());
    EXPECT_EQ(engine::Time::time_scale(), 0);
    s.key(engine::Key::P);
    EXPECT_EQ(engine::Time::time_scale(), 0);
}

TEST(GuidePointer, FloatsAboveWhoeverThePlayerMovesAndPointsAtTheArrowsGoal) {
    test::GameFixture f;
    Node& truck = f.node("Truck");
    truck.local_position = {10, 0, 20};
    Node& sheep = f.node("Sheep");
    sheep.local_position = {-30, 0, 20};
    Node& market = f.node("Market");
    // Same z as the truck, so the way to it is purely along +x and the sideways part of the
    // pointer's direction should be zero.
    market.local_position = {110, 0, 20};
    auto& arrow = f.node("Arrow").add<game::ArrowTarget>();
    arrow._target = &market;
    Node& cam_node = f.node("FollowCamera", false);
    auto& cam = cam_node.add<engine::FollowCamera>();
    cam.target = &sheep;
    Node& pointer_node = f.node("Pointer");
    auto& pointer = pointer_node.add<game::GuidePointer>();
    // Only the truck and the camera are wired. The pointer's own arrow field is left unset, yet it
    // has to follow the goal of the scene's arrow.
    pointer.truck = &truck;
    pointer.follow_camera = &cam;
    f.run();
    f.frames(2);
    const glm::vec3 p = pointer_node.position();
    EXPECT_NEAR(p.x, 10, 1e-3f);
    EXPECT_NEAR(p.z, 20, 1e-3f);
    // The margin of 0.3 leaves room for the bobbing.
    EXPECT_NEAR(p.y, pointer.height, 0.3f);
    glm::vec3 fwd = pointer_node.forward();
    EXPECT_GT(fwd.x, 0.5f) << "towards the market";
    EXPECT_NEAR(fwd.z, 0.0f, 1e-3f);
    EXPECT_GT(fwd.y, 0.0f) << "the tip raised, to read as 'ahead' from behind";

    cam_node.set_active(true);  // an animal is walked
    f.frames(1);
    // The pointer moves over to the sheep within one frame, and its height changes from `height`
    // to `walk_height`.
    EXPECT_NEAR(pointer_node.position().x, -30, 1e-3f);
    EXPECT_NEAR(pointer_node.position().y, pointer.walk_height, 0.3f);

    // The arrow's new goal is the pointer's new goal.
    Node& farm = f.node("Farm");
    // Straight towards -z from the sheep at (-30, 20), so the direction must swing from the x axis
    // to the z axis.
    farm.local_position = {-30, 0, -80};
    arrow._target = &farm;
    f.frames(1);
    fwd = pointer_node.forward();
    EXPECT_LT(fwd.z, -0.5f);
    EXPECT_NEAR(fwd.x, 0.0f, 1e-3f);
}

TEST(GuidePointer, FloatsClearOfATallAnimalsHead) {
    struct Case {
        const char* name;
        float head_top;  // m, the top of the drawn head
        float at_least;  // m, the pointer's height
    };
    // The pointer keeps 0.9 m above the head but has a lowest height of 2.6 m. For the sheep 1.2 +
    // 0.9 is 2.1, so the lowest height applies; for the giraffe 4.8 + 0.9 = 5.7 wins.
    for (const Case& c : {Case{"a sheep", 1.2f, 2.6f}, Case{"a giraffe", 4.8f, 4.8f + 0.9f}}) {
        SCOPED_TRACE(c.name);
        test::GameFixture f;
        Node& truck = f.node("Truck");
        Node& animal = f.node("Animal");
        animal.local_position = {5, 0, 5};
        Node& head = animal.add_child(std::make_unique<Node>("Head"));
        // The head is a box half a metre high, so its centre goes 0.25 below the wanted top: for
        // the giraffe 4.55, which puts the top at 4.8.
        head.local_position = {0, c.head_top - 0.25f, 0.8f};
        head.local_scale = glm::vec3(0.5f);
        head.add<engine::MeshRenderer>();
        // Active from the start, unlike in the other pointer tests, so the animal is the one
        // followed from the first frame.
        Node& cam_node = f.node("FollowCamera");
        auto& cam = cam_node.add<engine::FollowCamera>();
        cam.target = &animal;
        Node& pointer_node = f.node("Pointer");
        auto& pointer = pointer_node.add<game::GuidePointer>();
        pointer.truck = &truck;
        pointer.follow_camera = &cam;
        f.run();
        f.frames(2);
        EXPECT_GT(pointer_node.position().y, c.at_least - 0.3f);  // less the bob
        EXPECT_LT(pointer_node.position().y, c.at_least + 0.3f);
    }
}

TEST(GuidePointer, WhileDrivingItLeadsAlongTheRoadRouteToTheGoal) {
    test::GameFixture f;
    Node& roads = corner_roads(f);
    Node& truck = f.node("Truck");
    truck.local_position = {-40, 0, 0};
    Node& market = f.node("Market");
    market.local_position = {60, 0, 70};
    auto& arrow = f.node("Arrow").add<game::ArrowTarget>();
    arrow._target = &market;
    auto& map = f.node("Minimap").add<game::Minimap>();
    map.roads = &roads;
    map.player = &truck;
    map.arrow = &arrow;
    Node& pointer_node = f.node("Pointer");
    auto& pointer = pointer_node.add<game::GuidePointer>();
    pointer.truck = &truck;
    pointer.arrow = &arrow;
    // The pointer takes its route from the map, so both must be given the same truck and arrow.
    pointer.minimap = &map;
    // The aim lies this many metres further along the route than the truck. From x = -40 that is x
    // = -10, still on the first road.
    pointer.lead = 30;
    f.run();
    f.frames(2);
    ASSERT_TRUE(pointer.aim());
    EXPECT_NEAR(pointer.aim()->x, -10, 0.01f) << "along the road, not across the field";
    EXPECT_NEAR(pointer.aim()->y, 0, 0.01f);
    EXPECT_GT(pointer_node.forward().x, 0.5f);
    truck.local_position = {50, 0, 0};  // ten metres before the turn
    f.frames(1);
    EXPECT_NEAR(pointer.aim()->x, 60, 0.01f);
    // Of the 30 m, ten are used up reaching the corner at x = 60, and the other 20 run up the side
    // road.
    EXPECT_NEAR(pointer.aim()->y, 20, 0.01f) << "round the corner";
    // Only 15 m of route are left, less than the lead, so the aim stops at the goal instead of
    // running past it.
    truck.local_position = {60, 0, 55};
    f.frames(1);
    EXPECT_NEAR(pointer.aim()->y, 70, 0.01f) << "at the end of the route, the goal itself";
}

TEST(GuidePointer, WhileAnAnimalWalksTheMarkedZoneIsTheGoalOfPointerAndMap) {
    test::GameFixture f;
    Node& truck = f.node("Truck");
    Node& farm = f.node("Farm");  // where the truck goes next
    farm.local_position = {200, 0, 0};
    auto& arrow = f.node("Arrow").add<game::ArrowTarget>();
    arrow._target = &farm;
    Node& sheep = f.node("Sheep");
    sheep.local_position = {0, 0, 10};
    Node& cam_node = f.node("FollowCamera", false);
    auto& cam = cam_node.add<engine::FollowCamera>();
    cam.target = &sheep;
    Node& bed = f.node("TruckBed");
    bed.local_position = {0, 0, -20};
    // The zone makes the truck bed a possible goal for the walk; it sits 30 m from the sheep, at z
    // = -20 against z = 10.
    bed.add<game::CompletionZone>();
    Node& panel = f.node("SheepControls", false);
    Node& marker = f.node("GoalMarker", false);
    auto& goals = f.node("Guide").add<game::WalkGoalMarkers>();
    // This panel being active is what tells the markers that an animal is being walked.
    goals.walking.items().emplace_back(&panel);
    goals.goal_types.items() = {"levecomletee"};
    goals.marker = &marker;
    auto& map = f.node("Minimap").add<game::Minimap>();
    map.player = &truck;
    map.follow_camera = &cam;
    map.arrow = &arrow;
    // Map and pointer share the same markers object, so they cannot disagree about the goal of the
    // walk.
    map.walk_goals = &goals;
    auto& pointer = f.node("Pointer").add<game::GuidePointer>();
    pointer.truck = &truck;
    pointer.follow_camera = &cam;
    pointer.arrow = &arrow;
    pointer.walk_goals = &goals;
    f.run();
    f.frames(2);
    EXPECT_EQ(pointer.goal(), &farm) << "driving: the arrow's goal";
    EXPECT_NEAR(map.route().length, 200.0f, 0.01f);

    // Two switches belong together here: the panel brings in the marked zone as the goal, and the
    // camera makes the sheep the starting point.
    panel.set_active(true);  // the hand-over
    cam_node.set_active(true);
    f.frames(2);
    ASSERT_NE(pointer.goal(), nullptr);
    // Compared by position and not by node, so it does not matter whether the goal is the bed
    // itself or a marker placed on it.
    EXPECT_NEAR(pointer.goal()->position().z, -20.0f, 1e-3f) << "walking: the marked truck bed";
    EXPECT_NEAR(map.route().length, 30.0f, 0.01f) << "from the sheep to the bed";
}

}  // namespace
