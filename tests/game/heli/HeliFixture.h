#pragma once
// Scenes built in code for the helicopter campaign's tests: the game's scene order, each
// listed scene built empty so that loads can be watched, analytics events collected from the
// log.
#include "../GameFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/store/StoreSystem.h"

#include <string>
#include <vector>

namespace test {

struct HeliFixture : GameFixture {
    explicit HeliFixture(const std::string& first = "Gameplayhelicopter") {
        building = std::make_unique<engine::Scene>(first);
        engine.set_scene_list({"Boot", "MainMenu", "Gun Selection", "mode_selection", "lvl_selection_heli",
                               "LevelSelection", "Gameplay", "Gameplayhelicopter"});
        engine.set_scene_factory([this](const std::string& name, int index) -> std::unique_ptr<engine::Scene> {
            built.push_back(name);
            if (name == refused) return nullptr;
            return std::make_unique<engine::Scene>(name, index);
        });
    }
    std::vector<std::string> built;  // scenes the factory was asked for, in order
    // A scene the factory is asked for but does not build: the running scene stays, so its
    // state can still be read after the load was asked for.
    std::string refused;
    std::string scene_name() const { return engine.scene() ? engine.scene()->name() : ""; }
    engine::SaveStore& store() { return engine::save_store(); }
    static std::vector<std::string> analytics_events() {
        std::vector<std::string> out;
        for (const auto& l : engine::Log::lines())
            if (l.rfind("analytics: ", 0) == 0) out.push_back(l.substr(11));
        return out;
    }
};

}  // namespace test
