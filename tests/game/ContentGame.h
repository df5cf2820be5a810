#pragma once
// The game's own scene list and scene files from content/, on an in-memory store, for tests
// of the scripts together with the scenes that carry them.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/AdService.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test {

struct ContentGame {
    static constexpr double kFrame = 1.0 / 60.0;
    engine::Engine engine;
    engine::SceneLoader loader{"content"};
    ContentGame() {
        engine::ClassState::reset_all();
        engine::Log::clear();
        engine::Platform::set_headless(true);  // web pages are only logged
        std::ifstream in("content/config.json");
        const nlohmann::json config = nlohmann::json::parse(in);
        engine::Platform::configure(config);
        engine::AdService::configure(config);
        loader.install(engine);
    }
    std::string scene_name() const { return engine.scene() ? engine.scene()->name() : ""; }
    // Loads a scene by name and runs the frame in which it comes up and one more.
    void load(const std::string& name) {
        ASSERT_TRUE(engine.load_scene(name)) << name;
        engine.frame(kFrame);
        engine.frame(kFrame);
    }
    void frames(int n) { engine.frames(n, kFrame); }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    engine::Node& node(const std::string& path) const {
        engine::Node* n = engine.scene() ? engine.scene()->find_path(path) : nullptr;
        if (!n) throw std::runtime_error("no node " + path);
        return *n;
    }
    bool active(const std::string& path) const { return node(path).active_in_hierarchy(); }
    std::string text(const std::string& path) { return engine.system<engine::UiSystem>().text_of(node(path)); }
    void click(const std::string& path) {
        std::string why;
        EXPECT_TRUE(engine.system<engine::UiSystem>().click(path, &why)) << path << ": " << why;
    }
    engine::SaveStore& store() { return engine::save_store(); }
};

// Reads a scene file with the loader's checks, then loads it and runs `frames` frames in game
// `g` (any fixture with a loader, load() and an engine): each problem the loader reports and any
// error line fails the test.
template <class Game>
void expect_scene_runs_clean(Game& g, const std::string& name, int frames) {
    std::vector<std::string> problems;
    EXPECT_NE(g.loader.load_file(std::filesystem::path("content/scenes") / (name + ".json"), name, 1, &problems),
              nullptr)
        << name;
    for (const auto& p : problems) ADD_FAILURE() << name << ": " << p;
    g.load(name);
    g.engine.frames(frames, ContentGame::kFrame);
    EXPECT_EQ(engine::Log::error_count(), 0) << name;
}

}  // namespace test
