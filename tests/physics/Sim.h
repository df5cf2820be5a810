/*
 * Builds a scene in code and advances the engine through it in fixed steps, so tests can compare
 * positions after a known time. Nodes are first added to a scene that is not yet running; run()
 * then hands it to the engine, and steps() or seconds() move time on. After run(), root() adds to
 * the engine's current scene instead. Recorder can be put on a node to keep the physics callbacks
 * as text in order of arrival.
 */
#pragma once
// A small physics scene built in code, stepped one physics step per frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

using engine::Node;
constexpr double kStep = 0.02;

// Records every physics message it receives, as "enter Other", "stay Other", "exit Other",
// "hit Other(tag)".
class Recorder : public engine::Behaviour {
public:
    std::vector<std::string> log;
    // The space after the kind makes the whole first word match, so "hit" counts "hit
    // Crate(Untagged)" but a longer word starting with "hit" would not count.
    int count(const std::string& kind) const {
        int n = 0;
        for (const auto& l : log)
            if (l.rfind(kind + " ", 0) == 0) ++n;
        return n;
    }
    void on_trigger_enter(engine::Collider& o) override { log.push_back("enter " + o.node().name()); }
    void on_trigger_stay(engine::Collider& o) override { log.push_back("stay " + o.node().name()); }
    void on_trigger_exit(engine::Collider& o) override { log.push_back("exit " + o.node().name()); }
    void on_collision_enter(engine::Collision& c) override {
        log.push_back("hit " + c.node->name() + "(" + c.node->tag() + ")");
    }
};

struct Sim {
    engine::Engine engine;
    // Owns the scene until run() moves it out; root() tests this pointer to choose where a new
    // node goes.
    std::unique_ptr<engine::Scene> building = std::make_unique<engine::Scene>("Physics");

    Node& root(const std::string& name, glm::vec3 position = glm::vec3(0.0f)) {
        engine::Node& n = building ? building->create_root(name) : engine.scene()->create_root(name);
        n.local_position = position;
        return n;
    }
    static engine::Node& child(engine::Node& parent, const std::string& name, glm::vec3 position = glm::vec3(0.0f)) {
        engine::Node& n = parent.add_child(std::make_unique<engine::Node>(name));
        // Relative to the parent: a child at y = -3 under a node at y = 10 sits at y = 7 in the
        // world.
        n.local_position = position;
        return n;
    }
    static engine::BoxCollider& box(engine::Node& n, glm::vec3 size, bool trigger = false) {
        auto& b = n.add<engine::BoxCollider>();
        b.size = size;
        b.is_trigger = trigger;
        return b;
    }
    // A flat static floor whose top is at y = 0.
    Node& ground(const std::string& tag = "Untagged") {
        // The box is 1 high and centred at y = -0.5, which puts its top at 0. It gets no
        // Rigidbody.
        Node& g = root("Ground", {0.0f, -0.5f, 0.0f});
        g.set_tag(tag);
        box(g, {400.0f, 1.0f, 400.0f});
        return g;
    }
    void run() { engine.run_scene(std::move(building)); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kStep);
    }
    // Adding 0.5 rounds to the nearest step. A quotient such as 2.5 / 0.02 may come out just under
    // 125, and the bare cast would then lose a step.
    void seconds(double s) { steps(static_cast<int>(s / kStep + 0.5)); }
    engine::PhysicsWorld& physics() { return engine.system<engine::PhysicsWorld>(); }
    engine::Input& input() { return engine.system<engine::Input>(); }
};

}  // namespace test
