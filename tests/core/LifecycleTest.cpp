/*
 * Drives an Engine one frame at a time over small scenes and checks when behaviours are called, by
 * comparing the strings that probes write to a journal. Many tests add roots to a World, keep
 * references to the nodes and probes, call run() once and then step frames; the scene-loading
 * tests give a bare Engine a scene list and a factory instead. The journal and the Log outlive a
 * single test, so the fixture clears both first. An entry reads label, dot, event, with "p" as the
 * label unless a test sets another.
 */
#include "Probe.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

#include <gtest/gtest.h>

using namespace engine;
using test::journal;
using test::Probe;

namespace test {
// OperationsAreCalledByName depends on this name being registered and on "pong" staying
// unregistered.
AT_REGISTER(Probe, s) { s.op("ping", &Probe::ping); }
}  // namespace test

namespace {

// Shorter than the 0.02 s physics step, so some frames run no physics step at all.
constexpr double kDt = 1.0 / 60.0;

// Nodes go in through root() before run(). After run() the engine has the scene and building must
// not be used, so later changes go through the kept Node references.
struct World {
    Engine engine;
    Scene* scene = nullptr;
    std::unique_ptr<Scene> building = std::make_unique<Scene>("Test");
    Node& root(const std::string& name, bool active = true) {
        Node& n = building->create_root(name);
        n.set_active(active);
        return n;
    }
    void run() {
        // Taken before the move, since building can't be relied on to hold the scene afterwards.
        scene = building.get();
        engine.run_scene(std::move(building));
    }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        Log::clear();
    }
};

TEST_F(Lifecycle, CreationRunsAtLoadStartBeforeFirstUpdate) {
    World w;
    auto& p = w.root("A").add<Probe>();
    w.run();
    // Read before any frame has run, so both entries must come from run() itself.
    EXPECT_EQ(journal(), (std::vector<std::string>{"p.awake", "p.enable"}));
    w.engine.frame(kDt);
    // The update of this same frame shows only in the counter, which is why the start entry is
    // still the last one.
    EXPECT_EQ(journal().back(), "p.start");
    EXPECT_EQ(p.updates, 1);
}

TEST_F(Lifecycle, MessagesReachDisabledBehaviour) {
    World w;
    Node& n = w.root("A");
    auto& p = n.add<Probe>();
    p.set_enabled(false);
    w.run();
    w.engine.frame(kDt);
    // Drops the entries left by loading, so the comparison below sees the message alone.
    journal().clear();
    w.engine.send_trigger(n, Engine::Message::TriggerEnter, *reinterpret_cast<Collider*>(&p));
    EXPECT_EQ(journal(), (std::vector<std::string>{"p.trigger"}));
    EXPECT_EQ(p.updates, 0);
}

TEST_F(Lifecycle, DisabledBeforeStartStartsOnlyWhenEnabledAgain) {
    World w;
    auto& p = w.root("A").add<Probe>();
    w.run();
    // Comes after awake and enable but before the first frame, so the start is still owed. Five
    // frames must not deliver it; the first frame after enabling brings both start and update.
    p.set_enabled(false);
    w.engine.frames(5, kDt);
    EXPECT_FALSE(p.started());
    EXPECT_EQ(p.updates, 0);
    p.set_enabled(true);
    w.engine.frame(kDt);
    EXPECT_TRUE(p.started());
    EXPECT_EQ(p.updates, 1);
}

TEST_F(Lifecycle, ActivationRunsCreationInsideTheCall) {
    World w;
    Node& n = w.root("Mode", false);
    auto& p = n.add<Probe>();
    w.run();
    EXPECT_TRUE(journal().empty());
    n.set_active(true);
    // No frame lies between activation and this check, so set_active() has to run the calls before
    // it returns.
    EXPECT_EQ(journal(), (std::vector<std::string>{"p.awake", "p.enable"}));
    EXPECT_TRUE(p.awoken());
    n.set_active(false);
    n.set_active(true);
    // Awake is there once: the second activation adds only an enable.
    EXPECT_EQ(journal(), (std::vector<std::string>{"p.awake", "p.enable", "p.disable", "p.enable"}));
}

TEST_F(Lifecycle, CreationRunsForDisabledBehaviourButEnableDoesNot) {
    World w;
    auto& p = w.root("A").add<Probe>();
    p.set_enabled(false);
    w.run();
    EXPECT_EQ(journal(), (std::vector<std::string>{"p.awake"}));
}

TEST_F(Lifecycle, ChildOfInactiveParentWakesWithParent) {
    World w;
    Node& parent = w.root("P", false);
    auto child = std::make_unique<Node>("C");
    // The child is active itself and only its parent holds it back. Its own label shows that the
    // entries are the child's.
    child->add<Probe>().label = "c";
    parent.add_child(std::move(child));
    w.run();
    EXPECT_TRUE(journal().empty());
    parent.set_active(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c.awake", "c.enable"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    World w;
    Node& n = w.root("A");
    n.add<Probe>();
    w.run();
    w.engine.frame(kDt);
    n.destroy();
    // destroy() leaves the node findable until the next frame has run.
    EXPECT_NE(w.engine.find("A"), nullptr);
    w.engine.frame(kDt);
    EXPECT_EQ(w.engine.find("A"), nullptr);
    EXPECT_EQ(journal().back(), "p.destroy");
}

TEST_F(Lifecycle, FindingByNameTagAndTypeSeesActiveNodesOnly) {
    World w;
    Node& a = w.root("A");
    a.set_tag("parking");
    Node& b = w.root("B", false);
    b.set_tag("parking");
    b.add<Probe>();
    w.run();
    EXPECT_EQ(w.engine.find("A"), &a);
    EXPECT_EQ(w.engine.find("B"), nullptr);
    EXPECT_EQ(w.engine.find_all_with_tag("parking"), std::vector<Node*>{&a});
    // The only Probe sits on the inactive B, so a search by type has to come back empty until B is
    // activated.
    EXPECT_EQ(w.engine.find_component<Probe>(), nullptr);
    b.set_active(true);
    EXPECT_NE(w.engine.find_component<Probe>(), nullptr);
}

// The engine keeps its last search by tag: every change that could alter the answer shows in
// the next one (activity of the node or an ancestor, tag, new and destroyed nodes, reparenting).
TEST_F(Lifecycle, SearchByTagSeesEveryChangeOfTheTree) {
    World w;
    Node& a = w.root("A");
    a.set_tag("car");
    Node& holder = w.root("Holder");
    w.run();
    // Searches anew at each call, so every check tests the one change made just before it.
    auto cars = [&] { return w.engine.find_all_with_tag("car"); };
    EXPECT_EQ(cars(), std::vector<Node*>{&a});
    Node& b = holder.add_child(std::make_unique<Node>("B"));
    // B is in the tree but not tagged yet, so the answer must not change.
    EXPECT_EQ(cars(), std::vector<Node*>{&a});
    b.set_tag("car");
    EXPECT_EQ(cars(), (std::vector<Node*>{&a, &b}));
    holder.set_active(false);
    EXPECT_EQ(cars(), std::vector<Node*>{&a});
    holder.set_active(true);
    EXPECT_EQ(cars(), (std::vector<Node*>{&a, &b}));
    // Holder never got a tag, which makes it the one active node that answers to the default.
    EXPECT_EQ(w.engine.find_all_with_tag("Untagged"), std::vector<Node*>{&holder});
    a.set_parent(&b);
    // The order follows the tree, parent before child: with a now under b, b comes first.
    EXPECT_EQ(cars(), (std::vector<Node*>{&b, &a}));
    a.set_tag("Untagged");
    EXPECT_EQ(cars(), std::vector<Node*>{&b});
    b.destroy();
    w.engine.frame(kDt);
    EXPECT_TRUE(cars().empty());
}

TEST_F(Lifecycle, PhysicsStepsFollowScaledTime) {
    World w;
    auto& p = w.root("A").add<Probe>();
    w.run();
    w.engine.frames(60, kDt);  // one second: 50 steps of 0.02 s
    EXPECT_EQ(p.fixed_updates, 50);
    // A scale of zero stops the physics steps but not the updates, which go on to 60 + 60 = 120.
    w.engine.set_time_scale(0);
    w.engine.frames(60, kDt);
    EXPECT_EQ(p.fixed_updates, 50);
    EXPECT_EQ(p.updates, 120);
}

TEST_F(Lifecycle, LongFrameIsCappedAtAThirdOfASecond) {
    World w;
    auto& p = w.root("A").add<Probe>();
    w.run();
    w.engine.frame(5.0);
    EXPECT_NEAR(w.engine.delta_time(), 0.3333, 1e-9);
    // 0.3333 / 0.02 is 16.67, so 16 whole steps fit into the capped frame.
    EXPECT_EQ(p.fixed_updates, 16);
}

TEST_F(Lifecycle, SceneLoadTakesEffectAtTheEndOfTheFrame) {
    Engine engine;
    engine.set_scene_list({"One", "Two"});
    engine.set_scene_factory([](const std::string& name, int index) {
        auto s = std::make_unique<Scene>(name, index);
        // The label is the scene's name, so the journal tells which scene's probe was destroyed.
        s->create_root(name + "Root").add<Probe>().label = name;
        return s;
    });
    ASSERT_TRUE(engine.load_scene("One"));
    engine.frame(kDt);
    ASSERT_EQ(engine.scene()->name(), "One");
    // An unknown name is refused at once and logged in quotes; it must not disturb the current
    // scene.
    EXPECT_FALSE(engine.load_scene("Nowhere"));
    EXPECT_TRUE(Log::contains("\"Nowhere\""));
    // Indices count from zero in the scene list, so 1 is "Two".
    engine.load_scene(1);
    EXPECT_EQ(engine.scene()->name(), "One");
    engine.frame(kDt);
    EXPECT_EQ(engine.scene()->name(), "Two");
    EXPECT_NE(std::find(journal().begin(), journal().end(), "One.destroy"), journal().end());
}

TEST_F(Lifecycle, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    Engine engine;
    engine.set_scene_list({"Menu", "Gameplay"});
    engine.set_scene_factory([](const std::string& name, int index) { return std::make_unique<Scene>(name, index); });
    engine.load_scene("Menu");
    engine.frame(kDt);
    auto load = engine.load_scene_async("Gameplay");
    // Set before the first frame, so the load has no chance to switch scenes by itself.
    load->allow_scene_activation = false;
    EXPECT_FLOAT_EQ(load->progress(), 0.0f);
    engine.frames(10, kDt);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->is_done());
    EXPECT_EQ(engine.scene()->name(), "Menu");
    load->allow_scene_activation = true;
    engine.frame(kDt);
    EXPECT_TRUE(load->is_done());
    EXPECT_EQ(engine.scene()->name(), "Gameplay");
}

TEST_F(Lifecycle, PersistentRootSurvivesSceneLoads) {
    Engine engine;
    engine.set_scene_list({"One", "Two"});
    engine.set_scene_factory([](const std::string& name, int index) { return std::make_unique<Scene>(name, index); });
    engine.load_scene("One");
    engine.frame(kDt);
    Node& keeper = engine.scene()->create_root("Ads");
    auto& p = keeper.add<Probe>();
    keeper.mark_persistent();
    engine.load_scene("Two");
    engine.frames(2, kDt);
    EXPECT_EQ(engine.find("Ads"), &keeper);
    // One update in the frame that ends with the switch and one in the frame after it. The single
    // awake below shows that the node was carried over, not made again.
    EXPECT_EQ(p.updates, 2);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "p.awake"), 1);
}

TEST_F(Lifecycle, OperationsAreCalledByName) {
    World w;
    auto& p = w.root("A").add<Probe>();
    w.run();
    EXPECT_TRUE(Registry::call(p, "ping"));
    EXPECT_FALSE(Registry::call(p, "pong"));
    EXPECT_EQ(journal().back(), "p.ping");
    EXPECT_TRUE(Log::contains("no operation \"pong\""));
}

}  // namespace

namespace {

// A script created first sees nodes later in the file as active already.
class EarlyReader : public engine::Behaviour {
public:
    // Must be set before the scene runs, because awake() uses it unchecked.
    engine::Node* later = nullptr;
    bool saw_active = false;
    void awake() override { saw_active = later->active_in_hierarchy(); }
};

TEST_F(Lifecycle, EveryNodeIsActiveBeforeTheFirstCreationRuns) {
    World w;
    auto& reader = w.root("First").add<EarlyReader>();
    Node& later = w.root("Later");
    later.add<Probe>();
    reader.later = &later;
    w.run();
    EXPECT_TRUE(reader.saw_active);
    EXPECT_EQ(journal(), (std::vector<std::string>{"p.awake", "p.enable"}));
}

// Hider's root is made first, so its awake() runs before the Probe's turn. Hider writes nothing to
// the journal, so an empty journal means that no Probe call slipped through.
TEST_F(Lifecycle, DeactivatedByAnEarlierCreationIsNotCreated) {
    struct Hider : engine::Behaviour {
        engine::Node* target = nullptr;
        void awake() override { target->set_active(false); }
    };
    World w;
    auto& hider = w.root("First").add<Hider>();
    Node& later = w.root("Later");
    auto& p = later.add<Probe>();
    hider.target = &later;
    w.run();
    EXPECT_FALSE(p.awoken());
    EXPECT_TRUE(journal().empty());
}

}  // namespace
