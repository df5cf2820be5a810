// The helicopter level headless: one frame of level 1 while the helicopter flies, with its
// load slung under it (goal: 0.5 ms).
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "game/state/AppRun.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HeliLevelFrame(benchmark::State& state) {
    engine::Log::set_echo(false);
    engine::ClassState::reset_all();
    engine::Platform::set_headless(true);
    engine::Engine e;
    engine::SceneLoader(AT_CONTENT_DIR).install(e);
    game::app_run().heli_level_index = 0;
    e.load_scene("Gameplayhelicopter");
    e.frames(2, 1.0 / 60);
    // Climbing and turning in circles: the flight controller, the camera, the arrow and the
    // triggers all have work in every frame, and the helicopter stays over the level.
    auto& input = e.system<engine::Input>();
    input.set_axis_override("Lift", 0.3f);
    input.set_axis_override("Vertical", 0.6f);
    input.set_axis_override("Horizontal", 0.5f);
    for (auto _ : state) {
        e.frame(1.0 / 60);
        engine::Log::clear();
    }
    state.counters["components"] = static_cast<double>(e.ordered_components().size());
}
BENCHMARK(BM_HeliLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
