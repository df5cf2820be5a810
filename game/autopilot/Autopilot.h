#pragma once
// Plays the current level with the inputs a player uses: it holds the driving and walking
// axes, as the on-screen controls do, and steers along the level's AutopilotRoute. It
// never moves a node itself.
#include "engine/core/Engine.h"

#include <functional>
#include <string>

namespace game {

struct AutopilotResult {
    bool completed = false;
    std::string why;  // when not completed
    double game_seconds = 0;
};

// Runs frames through `frame` until a level-complete panel is up (success), the level is
// lost, or `max_game_seconds` of scaled time have passed.
AutopilotResult run_autopilot(engine::Engine& engine, double max_game_seconds,
                              const std::function<void()>& frame);

}  // namespace game
