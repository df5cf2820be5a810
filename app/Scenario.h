#pragma once
// The scenario runner: a line-based script that drives the game headless (or in a window)
// for tests and automation. One command per line; whole lines starting with '#' are comments.
#include "engine/core/Engine.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ScenarioLine {
    int number = 0;
    std::string text;                // the line as written
    std::string command;
    std::vector<std::string> args;   // split by spaces; for text commands the last is the rest of the line
};

struct ScenarioResult {
    bool ok = true;
    std::string message;  // on failure: "FILE:LINE: `command`: expected …, found …"
};

// Hooks the runner needs from layers above the core; unset hooks make their commands fail
// with a clear message.
struct ScenarioHooks {
    std::function<void(double frame_seconds)> frame;  // runs one frame (window mode also draws)
    std::function<bool(const std::string& path, const std::string& action, std::string& why)> ui_action;
    std::function<std::optional<std::string>(const std::string& path)> text_of;
    std::function<void(const std::string& axis, float value)> set_axis;
    std::function<bool(const std::string& key, std::string& why)> key;
    std::function<void()> leave_app;  // as if the player left the game (background, lost focus)
    std::function<void()> analytics_on;
    std::function<bool(double seconds, std::string& why)> autopilot;
    std::function<bool(const std::string& file, std::string& why)> screenshot;
};

// The hooks that reach the engine's own systems: UI actions and texts, input axes and keys,
// leaving the app. Frames, the autopilot, analytics and screenshots are the caller's.
ScenarioHooks engine_hooks(engine::Engine& engine);

// Parses a scenario file; problems (unknown commands, missing arguments) are returned as
// messages with their line numbers and nothing runs.
std::vector<ScenarioLine> parse_scenario(const std::string& text, const std::string& file,
                                         std::vector<std::string>& problems);

// Frames a whole scenario may run (four hours of game time at 60 frames a second), so that
// every run that can be asked for ends.
constexpr int kMaxScenarioFrames = 4 * 216000;

// Whether the scenario's frames, seconds and autopilot limits fit in kMaxScenarioFrames at this
// frame time; false with one problem line (file:line) when they do not.
bool check_scenario_time(const std::vector<ScenarioLine>& lines, const std::string& file, double frame_seconds,
                         std::vector<std::string>& problems);

ScenarioResult run_scenario(engine::Engine& engine, const std::vector<ScenarioLine>& lines, const std::string& file,
                            double frame_seconds, const ScenarioHooks& hooks);

}  // namespace app
