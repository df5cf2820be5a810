// The Gameplay scene headless: one frame of a drive level with its traffic, and the
// autopilot playing levels, measured against the game time it plays.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"
#include "game/autopilot/Autopilot.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Two save store keys and a level number: {"MSheep", "SLevel", 1} stores 1 under MSheep and 1
// under SLevel.
struct Level {
    const char* flag;
    const char* key;
    int level;
};

void start_level(engine::Engine& e, const Level& l) {
    engine::save_store().set_int(l.flag, 1);
    engine::save_store().set_int(l.key, l.level);
    e.load_scene("Gameplay");
    // The requested scene replaces the old one at the end of the first frame; the second is the
    // level's own first frame, so its set-up stays out of what the caller measures next.
    e.frames(2, 1.0 / 60);
}

// One frame of sheep level 1 while it is being played: its clock running, traffic driving,
// the truck standing at the start. The level runs out of time after 2:30 and then stops the
// game (time scale 0, a far cheaper frame), so it is started again, untimed, every minute of
// game time; a frame of a stopped game fails the benchmark.
void BM_DriveLevelFrame(benchmark::State& state) {
    constexpr int kFramesPerStart = 60 * 60;
    engine::Log::set_echo(false);
    engine::ClassState::reset_all();
    engine::Platform::set_headless(true);
    engine::Engine e;
    engine::SceneLoader(AT_CONTENT_DIR).install(e);
    const Level level{"MSheep", "SLevel", 1};
    start_level(e, level);
    int frames = 0;
    int starts = 1;
    for (auto _ : state) {
        if (frames == kFramesPerStart) {
            state.PauseTiming();
            start_level(e, level);
            frames = 0;
            ++starts;
            state.ResumeTiming();
        }
        if (e.time_scale() <= 0.0) {
            state.SkipWithError("the level's game stopped (time scale 0): this would time a stopped game");
            break;
        }
        e.frame(1.0 / 60);
        engine::Log::clear();
        ++frames;
    }
    state.counters["components"] = static_cast<double>(e.ordered_components().size());
    state.counters["level_starts"] = starts;
}
BENCHMARK(BM_DriveLevelFrame)->Unit(benchmark::kMicrosecond);

// Plays every level of the five campaigns once per iteration; reports game seconds played per
// real second ("speedup").
void BM_AutopilotAllLevels(benchmark::State& state) {
    engine::Log::set_echo(false);
    engine::Platform::set_headless(true);
    double played = 0;
    int completed = 0;
    std::string missed;
    for (auto _ : state) {
        // The first entry spells out std::pair so the list's element type can be deduced; the rest
        // can then be bare braces.
        for (const auto& [flag, key] : {std::pair{"MSheep", "SLevel"}, {"MCow", "CLevel"}, {"MDeer", "DLevel"},
                                        {"MDog", "DogLevel"}, {"MLion", "LLevel"}}) {
            for (int level = 1; level <= 5; ++level) {
                // Each level gets reset class state and its own engine, so it doesn't start from
                // what the previous one left there.
                engine::ClassState::reset_all();
                engine::Engine e;
                engine::SceneLoader(AT_CONTENT_DIR).install(e);
                start_level(e, {flag, key, level});
                const auto r = game::run_autopilot(e, 300, [&] { e.frame(1.0 / 60); });
                // Levels that were not completed add their game seconds too, so a miss shows in
                // the label and the count, not as a skipped benchmark.
                played += r.game_seconds;
                completed += r.completed ? 1 : 0;
                if (!r.completed) missed += std::string(key) + " " + std::to_string(level) + ": " + r.why + "; ";
                engine::Log::clear();
            }
        }
    }
    if (!missed.empty()) state.SetLabel("not completed: " + missed);
    // Averaged over iterations: five campaigns of five levels give 25 when all are completed.
    state.counters["levels_completed"] = benchmark::Counter(completed, benchmark::Counter::kAvgIterations);
    state.counters["game_seconds"] = benchmark::Counter(played, benchmark::Counter::kAvgIterations);
    // Divided by the elapsed time, which UseRealTime makes wall-clock: 1500 game seconds in 10
    // real ones give 150. Scene loading is inside that time.
    state.counters["speedup"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutopilotAllLevels)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
