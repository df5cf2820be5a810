#include "app/Game.h"

#include "app/Scenario.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"
#include "game/ads/Vex_AdIDs.h"
#include "game/autopilot/Autopilot.h"

#include <nlohmann/json.hpp>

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

// Web addresses and ad switches come from content/config.json; a missing or broken file
// leaves them unset (logged), never stops the game.
void configure_platform(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        engine::Log::warningf("{}: no configuration; web pages and ads are off", file.string());
        return;
    }
    try {
        const nlohmann::json config = nlohmann::json::parse(in);
        engine::Platform::configure(config);
        engine::Ads::configure(config);
    } catch (const std::exception& e) {
        engine::Log::errorf("{}: {}", file.string(), e.what());
    }
}

}  // namespace

int run_game(const Options& o) {
    engine::ClassState::reset_all();
    engine::Engine engine;
    const fs::path data = o.data_dir.empty() ? default_data_dir() : fs::path(o.data_dir);
    engine.system<engine::StoreSystem>().open(data / "save.db");
    engine::Analytics::set_data_dir(data);

    engine::AudioClips::set_content_dir(content_dir());
    configure_platform(content_dir() / "config.json");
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

    engine::Platform::set_headless(o.headless);
    std::unique_ptr<engine::Window> window;
    engine::Renderer* renderer = nullptr;
    if (!o.headless) {
        try {
            window = std::make_unique<engine::Window>();
        } catch (const std::exception& e) {
            engine::Log::errorf("no window: {} (use --headless to run without one)", e.what());
            return 2;
        }
        renderer = &engine::Renderer::create(engine, *window);
        engine.system<engine::Input>().set_window_size(window->width(), window->height());
        engine.system<engine::AudioSystem>().open_device();
        engine::Platform::keep_screen_awake(true);
    }
    // One frame: in a window, events first and the real frame time (capped by the engine).
    std::uint64_t last = SDL_GetPerformanceCounter();
    auto frame = [&](double dt) {
        if (window) {
            auto& input = engine.system<engine::Input>();
            if (!window->poll([&](const SDL_Event& e) { input.handle_event(e); })) engine::Platform::quit();
            input.set_window_size(window->width(), window->height());
            const std::uint64_t now = SDL_GetPerformanceCounter();
            dt = static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
            last = now;
        }
        engine.frame(dt);
        if (o.after_frame) o.after_frame();
    };

    // A scenario starts on no scene until its first load; otherwise start on --scene or index 0.
    if (!o.scene.empty()) {
        if (!engine.load_scene(o.scene)) return 2;
    } else if (o.scenario.empty()) {
        engine.load_scene(0);
    }
    if (engine.scene_load_pending()) frame(o.dt);

    ScenarioHooks hooks;
    hooks.frame = frame;
    if (renderer)
        hooks.screenshot = [renderer](const std::string& file, std::string& why) {
            if (renderer->screenshot(file)) return true;
            why = "could not write " + file;
            return false;
        };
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
    hooks.autopilot = [&](double seconds, std::string& why) {
        const game::AutopilotResult r = game::run_autopilot(engine, seconds, [&] { frame(o.dt); });
        engine::Log::infof("autopilot: {} after {:.1f} s of play", r.completed ? "level complete" : "stopped",
                           r.game_seconds);
        why = r.why;
        return r.completed;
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
    } else if (o.frames >= 0 || !window) {
        // Headless without a scenario runs a second of frames unless told otherwise.
        const int frames = o.frames >= 0 ? o.frames : 60;
        for (int i = 0; i < frames && !engine::Platform::quit_requested(); ++i) frame(o.dt);
    } else if (!o.main_loop) {
        while (!engine::Platform::quit_requested()) frame(o.dt);
    }
    if (!o.screenshot.empty()) {
        if (!renderer) {
            engine::Log::error("--screenshot needs a window (run without --headless)");
            code = code ? code : 2;
        } else if (!renderer->screenshot(o.screenshot)) {
            engine::Log::errorf("could not write the screenshot {}", o.screenshot);
            code = code ? code : 2;
        }
    }
    if (o.main_loop && window) o.main_loop(code, [&frame, &o] { frame(o.dt); });
    return code;
}

}  // namespace app
