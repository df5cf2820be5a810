// A switch between two menu screens, headless: the load request, the frame at whose end the
// new scene replaces the old one, and the new scene's first frame (its start-ups). Each
// iteration goes one way; the next goes back.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void switch_between(benchmark::State& state, const std::string& a, const std::string& b) {
    engine::Log::set_echo(false);
    engine::ClassState::reset_all();
    engine::Platform::set_headless(true);
    engine::Engine e;
    engine::SceneLoader(AT_CONTENT_DIR).install(e);
    engine::save_store().set_int("User", 1);  // the main menu's profile panel was offered
    e.load_scene(a);
    e.frames(2, 1.0 / 60);
    bool to_b = true;
    for (auto _ : state) {
        const std::string& next = to_b ? b : a;
        e.load_scene(next);
        e.frame(1.0 / 60);  // the switch, at the end of this frame
        e.frame(1.0 / 60);  // the new screen's first frame
        if (!e.scene() || e.scene()->name() != next) state.SkipWithError(("did not switch to " + next).c_str());
        to_b = !to_b;
        engine::Log::clear();
    }
}

void BM_SwitchMainMenuAndModeSelection(benchmark::State& s) { switch_between(s, "MainMenu", "mode_selection"); }
void BM_SwitchMainMenuAndGunSelection(benchmark::State& s) { switch_between(s, "MainMenu", "Gun Selection"); }
void BM_SwitchModeSelectionAndLevelSelection(benchmark::State& s) { switch_between(s, "mode_selection", "LevelSelection"); }
BENCHMARK(BM_SwitchMainMenuAndModeSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchMainMenuAndGunSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchModeSelectionAndLevelSelection)->Unit(benchmark::kMillisecond);

// Loading a real level: sheep level 1's Gameplay scene from the level screen, up to the end of
// its first frame (the level's set-up). Going back to the level screen is not timed.
void BM_LoadGameplaySheepLevel1(benchmark::State& state) {
    engine::Log::set_echo(false);
    engine::ClassState::reset_all();
    engine::Platform::set_headless(true);
    engine::Engine e;
    engine::SceneLoader(AT_CONTENT_DIR).install(e);
    engine::save_store().set_int("User", 1);
    engine::save_store().set_int("MSheep", 1);
    engine::save_store().set_int("SLevel", 1);
    for (auto _ : state) {
        state.PauseTiming();
        e.load_scene("LevelSelection");
        e.frames(2, 1.0 / 60);
        state.ResumeTiming();
        e.load_scene("Gameplay");
        e.frame(1.0 / 60);  // the switch
        e.frame(1.0 / 60);  // the level's first frame
        if (!e.scene() || e.scene()->name() != "Gameplay") state.SkipWithError("did not load Gameplay");
        engine::Log::clear();
    }
}
BENCHMARK(BM_LoadGameplaySheepLevel1)->Unit(benchmark::kMillisecond);

}  // namespace
