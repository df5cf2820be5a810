// Scenario files of any bytes through the scenario reader, and those it accepts run against a
// small scene (a canvas with a button, a text, a script with operations): lines are accepted
// or refused with a "file:line" problem, and a scenario that runs ends with a result, never a
// crash or a hang.
#include "app/Scenario.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// A scene of the game's own types: the pause panel's buttons, a timer text, a mode script.
const char* const kScene = R"({"nodes": [
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "UiRect"}],
   "children": [
     {"name": "Timer", "components": [{"type": "UiRect", "size": [200, 60]},
                                      {"type": "Text", "text": "2:29", "font_size": 30}]},
     {"name": "Pause", "components": [{"type": "UiRect", "size": [300, 200]}],
      "children": [
        {"name": "Resume", "components": [{"type": "UiRect", "size": [200, 80]}, {"type": "Image"},
                                          {"type": "Button"}]}]}
   ]},
  {"name": "Modes", "components": [{"type": "ModeSelection"}]}
]})";

// Frames a fuzzed scenario may run: enough for every command, few enough to stay fast.
constexpr double kMaxFrames = 600;

double frames_asked(const std::vector<app::ScenarioLine>& lines) {
    double frames = 0;
    for (const auto& l : lines) {
        if (l.args.empty()) continue;
        const double v = std::strtod(l.args[0].c_str(), nullptr);
        if (l.command == "frames") frames += v;
        if (l.command == "seconds") frames += v * 60;  // (no autopilot here: it ends at once)
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const engine::SceneLoader loader(AT_CONTENT_DIR);
    engine::Log::set_echo(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const auto lines = app::parse_scenario(text, "fuzz.scenario", problems);
    for (const auto& p : problems)
        if (p.rfind("fuzz.scenario:", 0) != 0) __builtin_trap();  // a problem without its place
    if (!problems.empty() || lines.empty() || frames_asked(lines) > kMaxFrames) {
        engine::Log::clear();
        return 0;
    }

    engine::ClassState::reset_all();
    {
        engine::Engine engine;
        loader.install(engine);
        // `load NAME` finds the small scene under any listed name.
        engine.set_scene_factory([](const std::string& name, int index) {
            return loader.load_text(kScene, "small.json", name, index, nullptr);
        });
        engine.run_scene(loader.load_text(kScene, "small.json", "Fuzz", 0, nullptr));
        app::ScenarioHooks hooks = app::engine_hooks(engine);
        const app::ScenarioResult r = app::run_scenario(engine, lines, "fuzz.scenario", 1.0 / 60, hooks);
        if (!r.ok && r.message.rfind("fuzz.scenario:", 0) != 0) __builtin_trap();  // a failure without its place
    }
    engine::Log::clear();
    return 0;
}
