/*
 * Runs scripts that reach for a missing child, an unset reference and an entry beyond the end of a
 * list. Each mistake raises a content fault that ends the callback it happened in, is logged with
 * its scene, node, script and callback, and leaves the other scripts running. The faulting script
 * is not switched off either: its next update is still called.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

#include <gtest/gtest.h>

using namespace engine;

namespace test {

// Scripts that trust their content, as the game's scripts do.
class ChildReader : public Behaviour {
public:
    int after = 0;
    void start() override {
        node().child(3).set_active(false);
        ++after;  // skipped: the fault ends the callback
    }
};
class RefReader : public Behaviour {
public:
    Ref<Node> _target;
    Array<Ref<Node>> _list;
    int updates = 0;
    void start() override { _target->set_active(true); }
    void update() override {
        // Counted before the access that fails, so the count shows that update is called on each
        // frame in spite of the faults. It also moves the index on: 1, then 2, then 3.
        ++updates;
        _list[updates]->set_active(true);
    }
};
class Healthy : public Behaviour {
public:
    int updates = 0;
    void update() override { ++updates; }
};
AT_REGISTER(ChildReader, s) {}
AT_REGISTER(RefReader, s) {
    // The names given here are the ones that the fault messages quote.
    s.field("_target", &RefReader::_target);
    s.field("_list", &RefReader::_list);
}
AT_REGISTER(Healthy, s) {}

}  // namespace test

namespace {

TEST(ContentFaults, AreLoggedOnceEachAndDoNotStopOtherScripts) {
    Log::clear();
    Engine engine;
    auto scene = std::make_unique<Scene>("Gameplay");
    Node& a = scene->create_root("Broken");
    // The node gets no children and the reader's fields below stay empty, which is what makes the
    // callbacks fault.
    auto& child_reader = a.add<test::ChildReader>();
    auto& ref_reader = a.add<test::RefReader>();
    auto& healthy = scene->create_root("Fine").add<test::Healthy>();
    engine.run_scene(std::move(scene));
    engine.frames(3, 1.0 / 60);

    EXPECT_EQ(child_reader.after, 0);
    EXPECT_EQ(ref_reader.updates, 3);
    EXPECT_EQ(healthy.updates, 3);
    const auto& lines = Log::lines();
    // All parts must be found in one single line; parts scattered over several lines do not count
    // as a match.
    auto has = [&](const std::vector<std::string>& parts) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return l.find(p) != std::string::npos; });
        });
    };
    EXPECT_TRUE(has({"content fault", "scene \"Gameplay\"", "node \"/Broken\"", "ChildReader", "start", "child index 3"}));
    EXPECT_TRUE(has({"RefReader", "start", "reference \"_target\" is not set"}));
    EXPECT_TRUE(has({"RefReader", "update", "index 1 is out of range of \"_list\""}));
    EXPECT_EQ(Log::error_count(), 5);  // one per faulting callback: 1 + 1 + 3 updates
}

TEST(ContentFaults, DestroyedTargetReadsAsUnset) {
    Engine engine;
    auto scene = std::make_unique<Scene>("S");
    Node& target = scene->create_root("T");
    Ref<Node> ref(&target);
    engine.run_scene(std::move(scene));
    EXPECT_TRUE(ref);
    target.destroy();
    // The target is removed during this frame. Afterwards the reference must read as unset and not
    // lead to freed memory.
    engine.frame(1.0 / 60);
    EXPECT_FALSE(ref);
    // No engine callback surrounds this access, so the fault reaches the caller as an ordinary
    // exception.
    EXPECT_THROW(ref->name(), ContentFault);
}

}  // namespace
