#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

using namespace engine;

namespace test {

class Marker : public Behaviour {};
class Holder : public Behaviour {
public:
    std::string label;
    float speed = 0;
    Ref<Node> head;
    Ref<Marker> marker;
    Array<Ref<Node>> pens;
    Array<int> counts;
};
AT_REGISTER(Marker, s) {}
AT_REGISTER(Holder, s) {
    s.field("label", &Holder::label);
    s.field("speed", &Holder::speed);
    s.field("head", &Holder::head);
    s.field("marker", &Holder::marker);
    s.field("pens", &Holder::pens);
    s.field("counts", &Holder::counts);
}

}  // namespace test

namespace {

const SceneLoader kLoader("tests/scene/fixtures");

TEST(SceneLoader, BuildsNodesPrefabsOverridesAndReferences) {
    std::vector<std::string> problems;
    auto scene = kLoader.load_file("tests/scene/fixtures/scenes/Farm.json", "Farm", 1, &problems);
    ASSERT_TRUE(scene) << (problems.empty() ? "" : problems.front());
    Node* farm = scene->find_path("/Farm");
    ASSERT_TRUE(farm);
    EXPECT_FLOAT_EQ(farm->local_position.z, 3.0f);
    EXPECT_NEAR(farm->local_euler_angles().y, 90.0f, 1e-3);
    auto& h = farm->get<test::Holder>();
    EXPECT_EQ(h.label, "farm");
    Node* head = scene->find_path("/Farm/Sheep1/Body/Head");
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->active_self());  // override
    EXPECT_EQ(h.head.try_get(), head);
    EXPECT_EQ(h.marker.try_get(), head->find<test::Marker>());
    ASSERT_EQ(h.pens.size(), 3u);
    EXPECT_EQ(h.pens[0].try_get(), scene->find_path("/Farm/Pen1"));
    EXPECT_EQ(h.pens[2].try_get(), nullptr);
    EXPECT_EQ(h.counts[2], 3);

    Node* sheep = scene->find_path("/Farm/Sheep1");
    EXPECT_EQ(sheep->tag(), "animal");
    EXPECT_FLOAT_EQ(sheep->local_position.x, 5.0f);
    auto& sh = sheep->get<test::Holder>();
    EXPECT_FLOAT_EQ(sh.speed, 4.0f);           // instance value merged over the prefab's
    EXPECT_EQ(sh.head.try_get(), head);        // "~/" is relative to the prefab instance
    EXPECT_EQ(sheep->components().size(), 1u);
}

TEST(SceneLoader, ReportsEveryProblemWithFileAndPathAndLoadsNothing) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> expected;  // parts of one reported line
    };
    const std::vector<Case> cases = {
        {"malformed", "{\"nodes\": [\n  {\"name\": \"A\",,}\n]}", {"bad.json", "line 2, column", "syntax error"}},
        {"unknown type", R"({"nodes": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
         {"bad.json: /A/B", "unknown component type \"Nope\""}},
        {"missing node", R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "head": "/A/Ghost"}]}]})",
         {"bad.json: /A", "Holder.head", "no node at \"/A/Ghost\""}},
        {"prefab cycle", R"({"nodes": [{"name": "Root", "children": [{"prefab": "LoopA"}]}]})",
         {"prefab cycle", "LoopA -> LoopB -> LoopA"}},
        {"wrong value", R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "speed": "fast"}]}]})",
         {"bad.json: /A", "Holder.speed", "expected a number"}},
        {"no such field", R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "sped": 1}]}]})",
         {"bad.json: /A", "Holder.sped: no such field"}},
        {"wrong component", R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "marker": "/A#Holder"}]}]})",
         {"bad.json: /A", "Holder.marker", "no Holder component"}},
        {"missing prefab", R"({"nodes": [{"prefab": "Ghost", "name": "G"}]})", {"prefab \"Ghost\" not found"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        auto scene = kLoader.load_text(c.text, "bad.json", "Bad", 0, &problems);
        EXPECT_FALSE(scene) << c.what;
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& line) {
            return std::all_of(c.expected.begin(), c.expected.end(),
                               [&](const std::string& part) { return line.find(part) != std::string::npos; });
        });
        EXPECT_TRUE(found) << c.what << ": " << (problems.empty() ? "(no problem reported)" : problems.front());
    }
}

TEST(SceneLoader, ManyProblemsAreAllReported) {
    std::vector<std::string> problems;
    kLoader.load_text(R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}, {"type": "Holder", "head": "/X", "speed": true}]}]})",
                      "bad.json", "Bad", 0, &problems);
    EXPECT_EQ(problems.size(), 3u);
}

TEST(SceneLoader, SceneWithProblemsLeavesTheCurrentSceneRunning) {
    Log::clear();
    Engine engine;
    SceneLoader("tests/scene/fixtures").install(engine);
    ASSERT_EQ(engine.scene_list(), (std::vector<std::string>{"Boot", "Farm"}));
    engine.load_scene("Farm");
    engine.frame(1.0 / 60);
    ASSERT_EQ(engine.scene()->name(), "Farm");
    engine.load_scene("Boot");  // no file: logged, Farm stays
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.scene()->name(), "Farm");
    EXPECT_TRUE(Log::contains("Boot.json: /: cannot read the scene file"));
}

}  // namespace
