// Every walk of every level, played by the autopilot on the real content: the guidance (minimap
// line, pointer, readout) leads from where the walk starts round everything solid to the goal
// zone and its length only falls along the way; the walk ends with the animal standing inside
// the zone drawn for it.
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/UiSystem.h"
#include "game/autopilot/Autopilot.h"
#include "game/fx/Guidance.h"
#include "game/hud/Minimap.h"
#include "game/state/Settings.h"
#include "game/hud/WalkTrail.h"
#include "tests/game/EveryLevel.h"
#include "tests/game/SolidProps.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The first solid prop a walked animal's body would pass through on the way, if any.
std::string solid_on(const std::vector<test::SolidShape>& props, const std::vector<glm::vec2>& points) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        const glm::vec2 a = points[i - 1], b = points[i];
        const float len = glm::distance(a, b);
        for (float d = 0.0f; d <= len; d += 0.2f) {
            const glm::vec2 p = a + (b - a) * (len > 0.0f ? d / len : 0.0f);
            for (float y : {0.4f, 1.0f})
                for (const test::SolidShape& s : props)
                    if (s.contains({p.x, y, p.y})) return s.path + " at " + std::to_string(p.x) + ", " + std::to_string(p.y);
        }
    }
    return "";
}

// Whether the animal's root stands over the zone's box, seen from above (with a few centimetres'
// allowance for the step in which the trigger reported it).
bool inside_box(const engine::Node& zone, const engine::Node& animal) {
    const auto& box = zone.get<engine::BoxCollider>();
    const glm::vec3 scale = glm::abs(zone.lossy_scale());
    const glm::vec3 local = glm::inverse(zone.rotation()) * (animal.position() - zone.position()) - box.center * scale;
    const glm::vec3 half = box.size * scale * 0.5f + 0.05f;
    return std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
}

class Walks : public ::testing::TestWithParam<test::LevelCase> {};

TEST_P(Walks, GuidanceLeadsRoundSolidsShrinkingAndTheWalkEndsInsideTheDrawnZone) {
    const test::LevelCase& c = GetParam();
    test::LevelGame g(c);
    const auto& map = g.node("/Canvas/Guide/Minimap").get<game::Minimap>();
    const auto& goals = g.node("/Canvas/Guide").get<game::WalkGoalMarkers>();
    const auto& cam = g.node("/Cameras/FollowCamera").get<engine::FollowCamera>();
    const engine::Node* walked = nullptr;
    const engine::Node* zone = nullptr;  // the zone the walked animal was last led to
    int walks = 0, ends = 0;
    glm::vec2 start{0.0f};
    double started = 0.0;
    bool checked = false;
    auto walk_ended = [&] {
        if (!walked || !zone) return;
        ++ends;
        EXPECT_TRUE(inside_box(*zone, *walked))
            << walked->path() << " ended its walk at " << walked->position().x << ", " << walked->position().z
            << " outside " << zone->path() << " at " << zone->position().x << ", " << zone->position().z;
    };
    const game::AutopilotResult r = game::run_autopilot(g.engine, 300, [&] {
        g.engine.frame(test::ContentGame::kFrame);
        const bool on = map.walking() && engine::Time::time_scale() > 0;
        const engine::Node* now = on ? cam.target.try_get() : nullptr;
        if (now != walked) {
            walk_ended();
            walked = now;
            zone = nullptr;
            if (walked) {
                start = {walked->position().x, walked->position().z};
                started = engine::Time::time();
                checked = false;
            }
        }
        // The way from where the walk began, once the scene has settled (a cage door takes a
        // second to swing open): clear of everything solid, its length falling along it.
        if (walked && !checked && engine::Time::time() - started >= 1.5 && map.has_goal()) {
            checked = true;
            ++walks;
            SCOPED_TRACE(walked->path());
            const game::WalkWay& way = map.walk_way();
            std::vector<glm::vec2> points = way.way(start).points;
            const std::vector<test::SolidShape> props = test::solid_props(g.engine, {"/TruckRamp"});
            const std::string hit = solid_on(props, points);
            std::string way_text;
            for (const glm::vec2& q : points) way_text += " (" + std::to_string(q.x) + ", " + std::to_string(q.y) + ")";
            EXPECT_EQ(hit, "") << "the guidance leads through a solid:" << way_text;
            // The chevrons on the ground ahead of the animal lie on its way, clear of solids, and
            // point along it.
            const auto& trail = g.node("/Canvas/Guide/WalkTrail").get<game::WalkTrail>();
            if (map.route().length > 6.0f) {
                EXPECT_GE(trail.shown(), 1);
            }
            for (const auto& copy : trail.chevrons()) {
                const engine::Node* ch = copy.try_get();
                if (!ch || !ch->active_self()) continue;
                const glm::vec3 at = ch->position();
                EXPECT_EQ(solid_on(props, {{at.x, at.z}, {at.x, at.z}}), "") << "a chevron in a solid";
                // The direction of the way's piece the chevron stands on.
                const std::vector<glm::vec2>& route = map.route().points;
                float best = 1e9f;
                glm::vec2 along{0.0f};
                for (std::size_t k = 1; k < route.size(); ++k) {
                    const glm::vec2 a = route[k - 1], b = route[k];
                    if (glm::distance(a, b) < 1e-3f) continue;
                    const float t = glm::clamp(glm::dot(glm::vec2(at.x, at.z) - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
                    const float d = glm::distance(a + (b - a) * t, glm::vec2(at.x, at.z));
                    if (d < best) {
                        best = d;
                        along = glm::normalize(b - a);
                    }
                }
                EXPECT_LT(best, 0.05f) << "a chevron off the way";
                const glm::vec3 f = ch->forward();
                EXPECT_GT(glm::dot(glm::normalize(glm::vec2(f.x, f.z)), along), 0.7f) << "a chevron pointing off the way";
            }
            float before = way.way(points.front()).length;
            for (std::size_t i = 1; i < points.size(); ++i) {
                const float len = glm::distance(points[i - 1], points[i]);
                for (float d = 0.5f; d <= len; d += 0.5f) {
                    const glm::vec2 p = points[i - 1] + (points[i] - points[i - 1]) * (d / len);
                    const float left = way.way(p).length;
                    EXPECT_LE(left, before + 0.05f) << "at " << p.x << ", " << p.y;
                    before = left;
                }
            }
        }
        if (walked) {
            if (const engine::Node* goal = goals.nearest(walked->position())) zone = goals.zone_for(goal);
        }
    });
    const std::string last = walked ? walked->path() + " at " + std::to_string(walked->position().x) + ", " +
                                          std::to_string(walked->position().z) + (zone ? " led to " + zone->path() : "")
                                    : "";
    walk_ended();
    EXPECT_TRUE(r.completed) << r.why << " after " << r.game_seconds << " s; " << last;
    EXPECT_EQ(walks, ends) << "every walk is checked from its start";
    // Every level with a goal zone is walked (the drive levels have none).
    bool has_zone = false;
    std::vector<const engine::Node*> stack{&g.node(c.level_path())};
    while (!stack.empty()) {
        const engine::Node* n = stack.back();
        stack.pop_back();
        for (std::size_t i = 0; i < n->child_count(); ++i) stack.push_back(&n->child(i));
        for (const auto& comp : n->components())
            for (const char* type : {"detectanimal", "levecomletee", "dogpoint", "detectanimal1"})
                has_zone = has_zone || comp->type_name() == std::string(type);
    }
    if (has_zone) {
        EXPECT_GE(walks, 1);
        EXPECT_GE(ends, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Walks, ::testing::ValuesIn(test::every_level()),
                         [](const ::testing::TestParamInfo<test::LevelCase>& i) {
                             return std::string(i.param.mode_node) + std::to_string(i.param.level);
                         });

}  // namespace

namespace {

// The outline of every goal zone of every level, where it is drawn on the ground (four strips, or
// the walk marker's ring), is the box within which the zone takes the animal.
TEST(GoalZones, EachIsDrawnAsTheBoxThatTakesTheAnimal) {
    int outlined = 0, marked = 0;
    for (const test::LevelCase& c : test::every_level()) {
        SCOPED_TRACE(c.name());
        test::LevelGame g(c);
        std::vector<engine::Node*> zones;
        std::vector<engine::Node*> stack{&g.node(c.level_path())};
        while (!stack.empty()) {
            engine::Node* n = stack.back();
            stack.pop_back();
            for (std::size_t i = 0; i < n->child_count(); ++i) stack.push_back(&n->child(i));
            for (const auto& comp : n->components())
                for (const char* type : {"detectanimal", "levecomletee", "dogpoint", "detectanimal1"})
                    if (comp->type_name() == std::string(type)) zones.push_back(n);
        }
        for (engine::Node* zone : zones) {
            SCOPED_TRACE(zone->path());
            const auto& box = zone->get<engine::BoxCollider>();
            const glm::vec3 half = box.size * glm::abs(zone->lossy_scale()) * 0.5f;
            const glm::vec3 mid = box.center * glm::abs(zone->lossy_scale());
            // Strips drawn along the box's edges: each strip's middle line is the edge.
            const struct {
                const char* name;
                int axis;
                float sign;
            } strips[] = {{"StripN", 2, 1}, {"StripS", 2, -1}, {"StripE", 0, 1}, {"StripW", 0, -1}};
            for (const auto& s : strips)
                if (const engine::Node* strip = zone->find_child(s.name)) {
                    ++outlined;
                    EXPECT_NEAR(strip->local_position[s.axis], mid[s.axis] + s.sign * half[s.axis], 0.05f) << s.name;
                    const int along = s.axis == 0 ? 2 : 0;
                    EXPECT_NEAR(strip->local_scale[along], 2.0f * half[along], 0.3f) << s.name;
                }
        }
        // While walked, the marker's ring is the zone's box (pulsing a little inside it).
        auto& goals = g.node("/Canvas/Guide").get<game::WalkGoalMarkers>();
        for (engine::Node* zone : zones) {
            if (!zone->active_in_hierarchy() || goals.foot_for(*zone)) continue;
            for (const auto& copy : goals.markers()) {
                const engine::Node* m = copy.try_get();
                if (!m || !m->active_self() || goals.zone_for(m) != zone) continue;
                ++marked;
                const auto& box = zone->get<engine::BoxCollider>();
                const glm::vec3 size = box.size * glm::abs(zone->lossy_scale());
                const glm::vec3 ring = m->find_child("Ring")->lossy_scale();
                EXPECT_LE(ring.x, size.x + 0.01f);
                EXPECT_GE(ring.x, size.x * 0.9f);
                EXPECT_LE(ring.z, size.z + 0.01f);
                EXPECT_GE(ring.z, size.z * 0.9f);
            }
        }
    }
    EXPECT_GT(outlined, 0);
    EXPECT_GT(marked, 0);
}

}  // namespace

namespace {

// What the walk camera shows, at a phone's and a tablet's screen shape and in the chase and high
// views, every second of every walk: the animal and the outline of its goal (when in view) lie
// clear of every live control and of the minimap, so neither hides under a thumb or the map.
struct ViewCase {
    test::LevelCase level;
    const char* shape;
    int width, height;
    int view;  // 0 chase, 1 high
};

std::vector<ViewCase> every_view() {
    std::vector<ViewCase> out;
    for (const test::LevelCase& l : test::every_level())
        for (int view : {0, 1}) {
            out.push_back({l, "16x9", 1280, 720, view});
            out.push_back({l, "4x3", 960, 720, view});
        }
    return out;
}

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.level.name() << " " << c.shape << " view " << c.view; }

class WalkView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(WalkView, TheAnimalAndItsGoalAreClearOfTheControlsAndTheMinimap) {
    const ViewCase& c = GetParam();
    test::ContentGame g;
    g.store().set_int(c.level.flag, 1);
    g.store().set_int(c.level.level_key, c.level.level);
    auto& input = g.engine.system<engine::Input>();
    input.set_window_size(c.width, c.height);
    g.load("Gameplay");
    game::set_camera_view(c.view ? game::CameraView::High : game::CameraView::Chase);
    const auto& map = g.node("/Canvas/Guide/Minimap").get<game::Minimap>();
    const auto& goals = g.node("/Canvas/Guide").get<game::WalkGoalMarkers>();
    const auto& follow = g.node("/Cameras/FollowCamera").get<engine::FollowCamera>();
    const auto& eye = g.node("/Cameras/FollowCamera").get<engine::Camera>();
    auto& ui = g.engine.system<engine::UiSystem>();
    const glm::vec2 screen(c.width, c.height);
    double next = 0.0;
    int looks = 0;
    const engine::Node* last = nullptr;
    std::vector<std::string> faults;
    game::run_autopilot(g.engine, 300, [&] {
        g.engine.frame(test::ContentGame::kFrame);
        const engine::Node* walked = map.walking() && engine::Time::time_scale() > 0 ? follow.target.try_get() : nullptr;
        if (walked != last) next = engine::Time::time() + 1.0;  // a second into each walk, then every second
        last = walked;
        if (!walked) return;
        if (engine::Time::time() < next) return;
        next = engine::Time::time() + 1.0;
        const engine::Node* goal = goals.nearest(walked->position());
        const engine::Node* zone = goal ? goals.zone_for(goal) : nullptr;
        const engine::Node* ring = nullptr;
        for (const auto& m : goals.markers())
            if (m.try_get() && m->active_self() && goals.zone_for(m.try_get()) == zone) ring = m.try_get();
        ++looks;
        std::vector<engine::ScreenBox> boxes;
        // The first walk's hint is up for a few seconds only, once per player: left out.
        for (const engine::ScreenBox& b : engine::live_controls(ui))
            if (b.path.rfind("/Canvas/Guide/WalkHint", 0) != 0) boxes.push_back(b);
        engine::ScreenBox minimap;
        if (engine::screen_box(ui, g.node("/Canvas/Guide/Minimap"), minimap)) boxes.push_back(minimap);
        auto check = [&](const char* what, const glm::vec3& world, bool must_show) {
            const glm::vec3 p = eye.world_to_screen(world, screen);
            const glm::vec2 up(p.x, screen.y - p.y);  // the boxes count y up
            const bool on_screen = p.z > 0 && up.x >= 0 && up.x <= screen.x && up.y >= 0 && up.y <= screen.y;
            if (!on_screen) {
                if (must_show) faults.push_back(std::string(what) + " off the screen");
                return;
            }
            for (const engine::ScreenBox& b : boxes)
                if (up.x > b.min.x && up.x < b.max.x && up.y > b.min.y && up.y < b.max.y) {
                    faults.push_back(std::string(what) + " under " + b.path + " at t " + std::to_string(engine::Time::time()) + " px " +
                                     std::to_string(up.x) + ", " + std::to_string(up.y));
                    return;
                }
        };
        check("the animal", walked->position() + glm::vec3(0, 0.6f, 0), true);
        if (ring) check("the goal", ring->position(), false);
    });
    input.set_window_size(1280, 720);
    for (const std::string& f : faults) ADD_FAILURE() << f;
    if (looks == 0) GTEST_SKIP() << "no walk";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, WalkView, ::testing::ValuesIn(every_view()),
                         [](const ::testing::TestParamInfo<ViewCase>& i) {
                             return std::string(i.param.level.mode_node) + std::to_string(i.param.level.level) + "_" +
                                    i.param.shape + "_" + (i.param.view ? "high" : "chase");
                         });

}  // namespace

namespace {

// The chase view of a walk keeps up with the animal's turns: 0.3 s after a quarter turn the
// camera is within 6 degrees of the animal's new heading, so which way it faces is clear.
TEST(WalkCamera, ChaseFollowsAQuarterTurnQuickly) {
    test::LevelCase sheep2{"MSheep", "SLevel", "SheepMode", 2};
    test::LevelGame g(sheep2);
    game::set_camera_view(game::CameraView::Chase);
    g.seconds(1.0);
    const auto& follow = g.node("/Cameras/FollowCamera").get<engine::FollowCamera>();
    ASSERT_NE(follow.target.try_get(), nullptr);
    engine::Node& animal = g.node(follow.target->path());
    auto yaw_of = [](const glm::vec3& f) { return glm::degrees(std::atan2(f.x, f.z)); };
    const float before = yaw_of(animal.forward());
    animal.set_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) * animal.rotation());
    ASSERT_NEAR(std::abs(yaw_of(animal.forward()) - before), 90.0f, 1.0f);
    g.seconds(0.3);
    float off = yaw_of(g.node("/Cameras/FollowCamera").forward()) - yaw_of(animal.forward());
    while (off > 180.0f) off -= 360.0f;
    while (off < -180.0f) off += 360.0f;
    EXPECT_LT(std::abs(off), 6.0f) << "animal " << yaw_of(animal.forward()) << " camera " << yaw_of(g.node("/Cameras/FollowCamera").forward());
}

}  // namespace
