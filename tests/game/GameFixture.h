#pragma once
// Small scenes built in code for the game scripts' tests.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/missions/GameplayFlow.h"

#include <memory>
#include <string>

namespace test {

constexpr double kFrame = 1.0 / 60.0;

struct GameFixture {
    engine::Engine engine;
    std::unique_ptr<engine::Scene> building = std::make_unique<engine::Scene>("Gameplay");
    GameFixture() {
        engine::ClassState::reset_all();
        engine::Log::clear();
    }
    engine::Node& node(const std::string& name, bool active = true) {
        // Before run() nodes go into the scene being built, afterwards into the running one.
        engine::Scene& scene = building ? *building : *engine.scene();
        engine::Node& n = scene.create_root(name);
        n.set_active(active);
        return n;
    }
    engine::Text& label(const std::string& name) { return node(name).add<engine::Text>(); }
    // The Gameplay flow that mission scripts take the current mission from, on a node of its
    // own with no mode objects: it reads the mission from the save store as the scene comes
    // up (or when a script created before it asks first).
    game::GameplayFlow& mission_flow() {
        if (!flow_) flow_ = &node("MissionFlow").add<game::GameplayFlow>();
        return *flow_;
    }
    // A script given the mission of mission_flow().
    template <class Script>
    Script& with_mission(Script& script) {
        script.flow = &mission_flow();
        return script;
    }
    void run() { engine.run_scene(std::move(building)); }
    void frames(int n) { engine.frames(n, kFrame); }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

private:
    game::GameplayFlow* flow_ = nullptr;
};

}  // namespace test
