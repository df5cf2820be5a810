// Every level of the Gameplay scene as a new player meets it: each bay is the pad drawn on the
// ground (its trigger is the pad's outline) with nothing solid on it or in the lane onto it, a
// finish zone waits until the steps before it are done, and the autopilot's roads never pass
// through anything solid.
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/AutopilotRoute.h"
#include "game/hud/Timers.h"
#include "tests/game/ContentGame.h"
#include "tests/game/EveryLevel.h"
#include "tests/game/SolidProps.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using test::every_level;
using test::LevelCase;

struct LevelGame : test::LevelGame {
    explicit LevelGame(const LevelCase& c) : test::LevelGame(c) {}
    std::vector<engine::Node*> tagged_in(const engine::Node& level, const char* tag) const {
        std::vector<engine::Node*> found;
        for (engine::Node* n : engine.find_all_with_tag(tag))
            if (n->path().rfind(level.path() + "/", 0) == 0) found.push_back(n);
        return found;
    }
    // What moves with the truck, and the level's own animals, are no props.
    std::vector<test::SolidShape> props() { return test::solid_props(engine, {"/Truck", "/TruckRamp"}); }
};

// A pad as drawn: the slab of one of the world's "BayPad" markings, in metres.
struct Pad {
    glm::vec3 centre;
    glm::vec3 axis;   // the long side, on the ground
    glm::vec2 half;   // along the axis, across it
};

std::vector<Pad> drawn_pads(const test::ContentGame& g) {
    std::vector<Pad> pads;
    std::vector<engine::Node*> stack{&g.node("/Environment")};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        for (std::size_t i = 0; i < n->child_count(); ++i) stack.push_back(&n->child(i));
        if (n->name() != "Slab" || !n->parent() || n->parent()->name() != "BayPad") continue;
        const glm::vec3 s = n->lossy_scale();
        glm::vec3 axis = n->right();
        pads.push_back({n->position(), glm::normalize(glm::vec3(axis.x, 0.0f, axis.z)), {s.x * 0.5f, s.z * 0.5f}});
    }
    return pads;
}

// The bay's trigger as a pad, in metres.
Pad trigger_pad(const engine::Node& bay) {
    const auto& box = bay.get<engine::BoxCollider>();
    const glm::vec3 s = glm::abs(bay.lossy_scale());
    const glm::vec3 centre = glm::vec3(bay.world_matrix() * glm::vec4(box.center, 1.0f));
    glm::vec3 axis = bay.right();
    axis = glm::normalize(glm::vec3(axis.x, 0.0f, axis.z));
    glm::vec2 half{box.size.x * s.x * 0.5f, box.size.z * s.z * 0.5f};
    if (half.y > half.x) {  // keep the long side as the axis
        axis = glm::vec3(-axis.z, 0.0f, axis.x);
        std::swap(half.x, half.y);
    }
    return {centre, axis, half};
}

// Points of the ground every `step` metres over a pad grown by `grow_along` at both ends.
std::vector<glm::vec2> ground_points(const Pad& pad, float grow_along, float step = 0.25f) {
    std::vector<glm::vec2> points;
    const glm::vec3 across(-pad.axis.z, 0.0f, pad.axis.x);
    for (float a = -pad.half.x - grow_along; a <= pad.half.x + grow_along + 1e-3f; a += step)
        for (float b = -pad.half.y; b <= pad.half.y + 1e-3f; b += step) {
            const glm::vec3 p = pad.centre + pad.axis * a + across * b;
            points.emplace_back(p.x, p.z);
        }
    return points;
}

TEST(LevelLayout, EveryBayTriggerIsTheOutlineOfAPadDrawnOnTheGround) {
    int bays = 0;
    for (const LevelCase& c : every_level()) {
        SCOPED_TRACE(c.name());
        LevelGame g(c);
        const engine::Node& level = g.node(c.level_path());
        const std::vector<Pad> pads = drawn_pads(g);
        for (const char* tag : {"parking", "park1"})
            for (engine::Node* bay : g.tagged_in(level, tag)) {
                SCOPED_TRACE(bay->path());
                ++bays;
                const Pad trigger = trigger_pad(*bay);
                const Pad* drawn = nullptr;
                for (const Pad& p : pads)
                    if (glm::distance(p.centre * glm::vec3(1, 0, 1), trigger.centre * glm::vec3(1, 0, 1)) < 0.3f) drawn = &p;
                ASSERT_NE(drawn, nullptr) << "no pad drawn under the bay";
                EXPECT_GT(std::abs(glm::dot(drawn->axis, trigger.axis)), std::cos(glm::radians(2.0f)));
                EXPECT_NEAR(trigger.half.x, drawn->half.x, 0.3f);
                EXPECT_NEAR(trigger.half.y, drawn->half.y, 0.3f);
            }
    }
    EXPECT_EQ(bays, 24);  // the drive levels of the six campaigns that park, and the ten herd levels
}

TEST(LevelLayout, NothingSolidStandsOnABayOrInTheLaneOntoIt) {
    for (const LevelCase& c : every_level()) {
        SCOPED_TRACE(c.name());
        LevelGame g(c);
        const engine::Node& level = g.node(c.level_path());
        const std::vector<test::SolidShape> props = g.props();
        for (const char* tag : {"parking", "park1"})
            for (engine::Node* bay : g.tagged_in(level, tag)) {
                SCOPED_TRACE(bay->path());
                // The pad and a truck's length on from each of its ends.
                for (const glm::vec2& p : ground_points(trigger_pad(*bay), 7.0f)) {
                    if (const test::SolidShape* s = test::solid_at(props, p, 0.2f)) {
                        ADD_FAILURE() << s->path << " stands at " << p.x << ", " << p.y;
                        break;
                    }
                }
            }
    }
}

TEST(LevelLayout, AFinishWaitsForTheStepsBeforeIt) {
    // A level that parks in a bay or loads an animal first cannot be finished by driving to its
    // finish zone at once.
    for (const LevelCase& c : every_level()) {
        SCOPED_TRACE(c.name());
        LevelGame g(c);
        const engine::Node& level = g.node(c.level_path());
        bool steps_first = !g.tagged_in(level, "parking").empty() || !g.tagged_in(level, "park1").empty();
        for (std::size_t i = 0; i < level.child_count(); ++i)
            for (const auto& comp : level.child(i).components())
                steps_first = steps_first || comp->type_name() == std::string("dogpoint");
        if (!steps_first) continue;
        for (std::size_t i = 0; i < level.child_count(); ++i) {
            const engine::Node& n = level.child(i);
            if (n.compare_tag("Finish")) {
                EXPECT_FALSE(n.active_in_hierarchy()) << n.path();
            }
        }
    }
}

TEST(LevelLayout, NoRoadOfTheAutopilotPassesThroughAnythingSolid) {
    for (const LevelCase& c : every_level()) {
        SCOPED_TRACE(c.name());
        LevelGame g(c);
        const engine::Node& level = g.node(c.level_path());
        const auto* route = level.find<game::AutopilotRoute>();
        if (!route || route->truck_path.empty()) continue;
        const std::vector<test::SolidShape> props = g.props();
        glm::vec3 from = level.child(0).position();  // the spawn point
        for (int i = 0; i < route->truck_path.length(); ++i) {
            const glm::vec3 to = route->truck_path[i]->position();
            const float length = glm::distance(from, to);
            for (float d = 0.0f; d <= length; d += 0.25f) {
                const glm::vec3 p = from + (to - from) * (length > 0 ? d / length : 0.0f);
                if (const test::SolidShape* s = test::solid_at(props, {p.x, p.z})) {
                    ADD_FAILURE() << "truck waypoint " << i << ": " << s->path << " at " << p.x << ", " << p.z;
                    break;
                }
            }
            from = to;
        }
    }
}

}  // namespace

namespace {

TEST(LevelLayout, DrivingOntoTheFinishBeforeTheCamelIsAboardCompletesNothing) {
    for (int level : {1, 3}) {
        SCOPED_TRACE("dog level " + std::to_string(level));
        LevelGame g({"MDog", "DogLevel", "DogMode", level});
        const std::string finish = "/Modes/DogMode/Levels/Level" + std::to_string(level) + "/Finish";
        engine::Node& truck = g.node("/Truck");
        truck.set_position(g.node(finish).position() + glm::vec3(0, 1, 0));
        g.seconds(1.0);
        EXPECT_FALSE(g.active("/Canvas/LevelComplete"));
        EXPECT_EQ(g.store().get_int("DogUnlockLevels"), 0);
    }
}

}  // namespace

namespace {

// World bounds of the meshes drawn at and under a node, each a unit primitive in its node's
// space; false when nothing is drawn there.
bool drawn_bounds(const engine::Node& top, glm::vec3& low, glm::vec3& high) {
    bool any = false;
    std::vector<const engine::Node*> stack{&top};
    while (!stack.empty()) {
        const engine::Node* n = stack.back();
        stack.pop_back();
        for (std::size_t i = 0; i < n->child_count(); ++i) stack.push_back(&n->child(i));
        if (!n->active_in_hierarchy() || !n->find<engine::MeshRenderer>()) continue;
        const glm::mat4 m = n->world_matrix();
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 p = glm::vec3(m * glm::vec4((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f, 1.0f));
            low = any ? glm::min(low, p) : p;
            high = any ? glm::max(high, p) : p;
            any = true;
        }
    }
    return any;
}

// Every solid collider of the scene that `g` has loaded lies within what is drawn for it (its
// node's meshes, or those of its parent's prop), give or take `margin`.
void expect_solids_within_their_models(test::ContentGame& g, float margin) {
    for (engine::Component* c : g.engine.ordered_components()) {
        auto* box = dynamic_cast<engine::BoxCollider*>(c);
        if (!box || box->is_trigger || !box->enabled() || !box->node().active_in_hierarchy()) continue;
        const engine::Node& node = box->node();
        glm::vec3 low{0.0f}, high{0.0f};
        // A collider node draws its shape itself or is one part of the prop its parent draws.
        const bool drawn = drawn_bounds(node, low, high) || (node.parent() && drawn_bounds(*node.parent(), low, high));
        EXPECT_TRUE(drawn) << node.path() << ": a solid collider with nothing drawn for it";
        const glm::mat4 m = node.world_matrix();
        if (!drawn || (m * glm::vec4(box->center + box->size * 0.5f, 1.0f)).y < 0.05f) continue;  // under the ground
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner = box->center + box->size * glm::vec3((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f,
                                                                           (k & 4) ? 0.5f : -0.5f);
            const glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1.0f));
            if (glm::any(glm::lessThan(p, low - margin)) || glm::any(glm::greaterThan(p, high + margin))) {
                ADD_FAILURE() << node.path() << ": its collider reaches " << p.x << ", " << p.y << ", " << p.z
                              << " outside what is drawn (" << low.x << ".." << high.x << ", " << low.y << ".."
                              << high.y << ", " << low.z << ".." << high.z << ")";
                break;
            }
        }
    }
}

// The first level of each truck campaign and of the herd mission, played by the autopilot,
// finishes with more than 60% of its clock left (0.62). The autopilot drives the route
// without a wrong turn, parks at once and walks the animal straight in; a careful new player
// (slower on the road, a few manoeuvres at the bay, the walk with the pad) takes about half as
// long again, and so still has some 40% of the time when the autopilot keeps this margin.
TEST(LevelLayout, EachFirstLevelLeavesTheAutopilotAClearMarginOfItsClock) {
    const LevelCase firsts[] = {{"MHorse", "HLevel", "HorseMode", 1}, {"MLion", "LLevel", "LionMode", 1},
                                {"MSheep", "SLevel", "SheepMode", 1}, {"MCow", "CLevel", "CowMode", 1},
                                {"MDeer", "DLevel", "DeerMode", 1},   {"MDog", "DogLevel", "DogMode", 1},
                                {"MHerd", "LeveNo", "HerdMode", 1}};
    for (const LevelCase& c : firsts) {
        LevelGame g(c);
        const auto* clock = g.engine.find_component<game::MissionCountdown>();
        ASSERT_NE(clock, nullptr) << c.name();
        const auto seconds_on = [&] { return clock->Minutes * 60.0f + clock->Seconds; };
        float given = seconds_on();  // the level's time, once its mission has written it
        const game::AutopilotResult r = game::run_autopilot(g.engine, 300, [&] {
            g.engine.frame(test::ContentGame::kFrame);
            given = std::max(given, seconds_on());
        });
        ASSERT_TRUE(r.completed) << c.name() << ": " << r.why;
        const float left = seconds_on();
        EXPECT_GE(left / given, 0.62f) << c.name() << ": " << left << " s of " << given << " s left";
    }
}

TEST(LevelLayout, EverySolidColliderLiesWithinWhatIsDrawnForIt) {
    for (const LevelCase& c : every_level()) {
        SCOPED_TRACE(c.name());
        LevelGame g(c);
        expect_solids_within_their_models(g, 0.3f);
    }
    SCOPED_TRACE("helicopter");
    test::ContentGame heli;
    heli.load("Gameplayhelicopter");
    expect_solids_within_their_models(heli, 0.3f);
}

}  // namespace
