#pragma once
// Small scenes built in code for the game scripts' tests.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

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
    void run() { engine.run_scene(std::move(building)); }
    void frames(int n) { engine.frames(n, kFrame); }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
};

}  // namespace test
