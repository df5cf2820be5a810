#pragma once
// Scenes built in code for the front-end tests: a fixture whose engine knows a small scene
// list and builds each listed scene as an empty scene of that name, so loads can be watched.
#include "../GameFixture.h"

#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace test {

struct FrontendFixture : GameFixture {
    std::vector<std::string> built;  // scenes the factory was asked for, in order
    explicit FrontendFixture(const std::string& first = "LevelSelection") {
        building = std::make_unique<engine::Scene>(first);
        engine.set_scene_list({"Boot", "MainMenu", "Gun Selection", "mode_selection", "LevelSelection", "Gameplay",
                               "lvl_selection_heli", "Gameplayhelicopter"});
        engine.set_scene_factory([this](const std::string& name, int) {
            built.push_back(name);
            return std::make_unique<engine::Scene>(name);
        });
        engine::Platform::set_headless(true);  // web pages are only logged
    }
    std::string scene_name() const { return engine.scene() ? engine.scene()->name() : ""; }
    // Runs frames until the scene changes or `limit` seconds have passed; returns the seconds run.
    double seconds_until_scene_change(double limit) {
        const std::string start = scene_name();
        int n = 0;
        while (scene_name() == start && n < static_cast<int>(limit * 60.0)) {
            frames(1);
            ++n;
        }
        return n / 60.0;
    }
    // A loading panel with its bar and label, inactive.
    struct LoadingPanel {
        engine::Node* panel;
        engine::Slider* bar;
        engine::Text* label;
    };
    LoadingPanel loading_panel(engine::Node& parent) {
        engine::Node& panel = parent.add_child(std::make_unique<engine::Node>("Loading"));
        panel.set_active(false);
        auto& bar = panel.add_child(std::make_unique<engine::Node>("Bar")).add<engine::Slider>();
        auto& label = panel.add_child(std::make_unique<engine::Node>("Percent")).add<engine::Text>();
        return {&panel, &bar, &label};
    }
};

}  // namespace test
