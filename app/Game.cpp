#include "app/Game.h"

#include "app/Scenario.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/platform/Analytics.h"
#include "engine/ui/UiSystem.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"
#include "game/ads/Vex_AdIDs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {
namespace {

namespace fs = std::filesystem;

fs::path default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "animal-transport";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "animal-transport";
    return fs::current_path() / "animal-transport-data";
}

// The content folder: ./content when run from the source tree, else the one the build knows.
fs::path content_dir() {
    if (const char* env = std::getenv("AT_CONTENT_DIR"); env && *env) return env;
    if (fs::exists("content/scene_list.json")) return "content";
    return AT_CONTENT_DIR;
}

}  // namespace

int run_game(const Options& o) {
    engine::ClassState::reset_all();
    engine::Engine engine;
    const fs::path data = o.data_dir.empty() ? default_data_dir() : fs::path(o.data_dir);
    engine.system<engine::StoreSystem>().open(data / "save.db");
    engine::Analytics::set_data_dir(data);

    const engine::SceneLoader loader(content_dir());
    loader.install(engine);
    if (engine.scene_list().empty()) {
        engine::Log::error("no scenes: the scene list is empty or missing");
        return 2;
    }

    std::vector<ScenarioLine> lines;
    if (!o.scenario.empty()) {
        std::ifstream in(o.scenario);
        if (!in) {
            engine::Log::errorf("cannot read scenario {}", o.scenario);
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::vector<std::string> problems;
        lines = parse_scenario(ss.str(), o.scenario, problems);
        if (!problems.empty()) {
            for (const auto& p : problems) engine::Log::error(p);
            return 2;
        }
    }

    if (!o.headless) engine::Log::warning("this build has no window yet; running headless");

    // A scenario starts on no scene until its first load; otherwise start on --scene or index 0.
    if (!o.scene.empty()) {
        if (!engine.load_scene(o.scene)) return 2;
    } else if (o.scenario.empty()) {
        engine.load_scene(0);
    }
    if (engine.scene_load_pending()) engine.frame(o.dt);

    ScenarioHooks hooks;
    hooks.analytics_on = [] { game::Vex_AdIDs::Check_Analytics = true; };
    hooks.ui_action = [&engine](const std::string& path, const std::string& action, std::string& why) {
        auto& ui = engine.system<engine::UiSystem>();
        if (action == "click") return ui.click(path, &why);
        if (action == "press") return ui.press(path, &why);
        return ui.release(path, &why);
    };
    hooks.text_of = [&engine](const std::string& path) -> std::optional<std::string> {
        engine::Node* n = engine.scene() ? engine.scene()->find_path(path) : nullptr;
        if (!n) return std::nullopt;
        bool found = false;
        std::string text = engine.system<engine::UiSystem>().text_of(*n, &found);
        if (!found) return std::nullopt;
        return text;
    };
    hooks.set_axis = [&engine](const std::string& axis, float value) {
        engine.system<engine::Input>().set_axis_override(axis, value);
    };
    hooks.key = [&engine](const std::string& name, std::string& why) {
        const auto key = engine::key_from_name(name);
        if (!key) {
            why = "unknown key \"" + name + "\"";
            return false;
        }
        engine.system<engine::Input>().press_key(*key);
        return true;
    };

    int code = 0;
    if (!lines.empty()) {
        const ScenarioResult r = run_scenario(engine, lines, o.scenario, o.dt, hooks);
        if (!r.ok) {
            engine::Log::error(r.message);
            code = 1;
        }
    } else {
        const int frames = o.frames >= 0 ? o.frames : 60;
        for (int i = 0; i < frames; ++i) engine.frame(o.dt);
    }
    if (!o.screenshot.empty()) engine::Log::error("screenshots need a window, which this build does not have");
    return code;
}

}  // namespace app
