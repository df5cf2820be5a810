// The floor under the game's cold start: cold-floor (SDL video, a 1280x720 GL window, one
// cleared frame presented, exit) started the way the game's cold-start benches start the
// game. What the game takes above it is the game's own; the floor itself is the system's
// (X server, GL driver, LLVM) and moves with the machine's load, so the two are also timed
// side by side, a floor start and a game start in turn (BM_ColdStartGameVsFloor).
#include "bench/game/ColdStart.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_ColdStartFloor(benchmark::State& state) {
    if (!bench::have_display(state)) return;
    bench::time_starts(state, {AT_COLD_FLOOR_EXE});
}
BENCHMARK(BM_ColdStartFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A floor start and a game start (to its first presented frame of the main menu, on the
// folders `folders` says) in turn per iteration, the game's time as the iteration's; the
// counters give both sides' minimum and median, the median of the game's time over the
// floor's next to it, and the game's median over the floor's median (the goals' ratio).
void game_vs_floor(benchmark::State& state, bench::Folders folders) {
    if (!bench::have_display(state)) return;
    bench::GameStart game(bench::FirstScreen::menu, folders);
    const std::vector<std::string> floor = {AT_COLD_FLOOR_EXE};
    if (!game.prepare()) {
        state.SkipWithError("the game failed");
        return;
    }
    std::vector<double> games, floors, over;
    for (auto _ : state) {
        state.PauseTiming();
        game.prepare();
        state.ResumeTiming();
        const double f = bench::time_one_start(floor);
        const double g = bench::time_one_start(game.argv(), game.env());
        if (f < 0 || g < 0) {
            state.SkipWithError(f < 0 ? "cold-floor failed" : "the game failed");
            break;
        }
        state.SetIterationTime(g);
        floors.push_back(f);
        games.push_back(g);
        over.push_back(g - f);
    }
    const bench::StartFigures gf = bench::figures_of(games), ff = bench::figures_of(floors);
    state.counters["game_min_ms"] = gf.min_ms;
    state.counters["game_median_ms"] = gf.median_ms;
    state.counters["floor_min_ms"] = ff.min_ms;
    state.counters["floor_median_ms"] = ff.median_ms;
    state.counters["over_floor_median_ms"] = bench::figures_of(over).median_ms;
    state.counters["ratio_median"] = ff.median_ms > 0 ? gf.median_ms / ff.median_ms : 0;
    state.counters["ratio_min"] = ff.min_ms > 0 ? gf.min_ms / ff.min_ms : 0;
}
// Data folder kept (goal: game median at most 1.15 times the floor's).
void BM_ColdStartGameVsFloor(benchmark::State& state) { game_vs_floor(state, bench::Folders::kept); }
BENCHMARK(BM_ColdStartGameVsFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
// A new data folder every start (goal 1.2 times).
void BM_ColdStartGameVsFloorNewDataFolder(benchmark::State& state) {
    game_vs_floor(state, bench::Folders::new_data_folder);
}
BENCHMARK(BM_ColdStartGameVsFloorNewDataFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
// A new data folder and an empty Mesa shader cache every start (goal 1.8 times).
void BM_ColdStartGameVsFloorEmptyShaderCache(benchmark::State& state) {
    game_vs_floor(state, bench::Folders::empty_shader_cache);
}
BENCHMARK(BM_ColdStartGameVsFloorEmptyShaderCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
