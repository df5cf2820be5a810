// The game as a player sees it: sheep level 1 in a 1280x720 window on whatever GL the machine
// has (Mesa's software renderer under Xvfb here), frames per second including the present,
// with the memory of the process once the level runs (loaded in a fresh engine, or after the
// main menu as a player reaches it), at the quality the game would choose
// (AT_RENDER_QUALITY=low|medium|high sets it). Needs a display (DISPLAY set); run it under
// `taskset -c 0,1` for the two-core figure.
//
// The cold start: process start of the game to its exit after the first presented frame
// of the main menu (`--frames 1`; AT_COLD_FRAMES=2 for a game that shows an empty boot frame
// first), in milliseconds: with the data folder the first start leaves (shader programs kept),
// and on an empty data folder every time.
#include "bench/game/ColdStart.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/HeapTrimmer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualityPolicy.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A value in kB from a /proc/self file ("VmHWM:", "Anonymous:"), in MiB.
double proc_mib(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string word;
    while (in >> word)
        if (word == key) {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
    return 0;
}

// from_menu: the main menu first, as a player comes to the level (its scene, programs and
// leftovers before the level's), else the level in a fresh engine.
void windowed_sheep_level1(benchmark::State& state, bool from_menu) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    engine::Log::set_echo(false);
    engine::ClassState::reset_all();
    std::unique_ptr<engine::Window> window;
    engine::WindowOptions o;
    o.vsync = false;
    o.depth_buffer = engine::Renderer::draws_into_window(engine::default_render_quality());  // as the game does
    // Linked shader programs kept between runs, as the game keeps them in its data folder: every
    // run after the first measures a start after the first.
    engine::GlProgram::set_binary_cache(std::filesystem::temp_directory_path() / "at-bench-shaders");
    try {
        window = std::make_unique<engine::Window>(o);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    {
        engine::Engine e;
        const auto data = std::filesystem::temp_directory_path() / ("at-bench-" + std::to_string(getpid()));
        e.system<engine::StoreSystem>().open(data / "save.db");
        engine::SceneLoader(AT_CONTENT_DIR).install(e);
        engine::Renderer& renderer = engine::Renderer::create(e, *window);
        engine::HeapTrimmer::create(e, renderer);  // as the game gives free heap back
        renderer.set_quality(engine::default_render_quality());  // as the game starts
        state.SetLabel(std::string("quality ") + engine::Renderer::quality_name(renderer.quality()));
        e.system<engine::Input>().set_window_size(window->width(), window->height());
        engine::save_store().set_int("MSheep", 1);
        engine::save_store().set_int("SLevel", 1);
        auto& input = e.system<engine::Input>();
        auto frame = [&] {
            window->poll([&](const SDL_Event& ev) { input.handle_event(ev); });
            e.frame(1.0 / 60);
        };
        if (from_menu) {
            e.load_scene("MainMenu");
            for (int i = 0; i < 60; ++i) frame();
        }
        e.load_scene("Gameplay");
        for (int i = 0; i < 30; ++i) frame();  // the level loaded, shaders and atlas warm
        glFinish();
#if defined(__GLIBC__)
        malloc_trim(0);  // as the game does 30 frames into every scene (app/Game.cpp)
#endif
        for (auto _ : state) frame();
        glFinish();
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["peak_rss_MiB"] = proc_mib("/proc/self/status", "VmHWM:");
        state.counters["anon_MiB"] = proc_mib("/proc/self/smaps_rollup", "Anonymous:");
        state.counters["rss_MiB"] = proc_mib("/proc/self/status", "VmRSS:");
#if defined(__GLIBC__)
        // The heap's share: what is allocated, and what is free but still held (fragments).
        const struct mallinfo2 heap = mallinfo2();
        state.counters["heap_used_MiB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
        state.counters["heap_free_MiB"] = static_cast<double>(heap.fordblks) / (1024.0 * 1024.0);
#endif
        // What the last frame drew, to see where the driver's time goes.
        const engine::Renderer::Stats& drawn = renderer.stats();
        state.counters["draw_calls"] = drawn.draw_calls;
        state.counters["meshes"] = drawn.instances;
        state.counters["shadow_meshes"] = drawn.shadow_instances;
        state.counters["triangles"] = drawn.triangles;
        state.counters["ui_quads"] = drawn.ui_quads;
        // AT_BENCH_SMAPS=path keeps the process's memory map, to see where the memory goes.
        if (const char* smaps = std::getenv("AT_BENCH_SMAPS"); smaps && *smaps) {
            std::ifstream in("/proc/self/smaps");
            std::ofstream(smaps) << in.rdbuf();
        }
        if (const char* shot = std::getenv("AT_BENCH_SCREENSHOT"); shot && *shot)
            e.system<engine::Renderer>().screenshot(shot);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    engine::Log::set_echo(true);
}
// The CPU column is the work of every thread of the process (the renderer shades on many).
void BM_WindowedSheepLevel1(benchmark::State& state) { windowed_sheep_level1(state, false); }
BENCHMARK(BM_WindowedSheepLevel1)->Unit(benchmark::kMillisecond)->MinTime(5.0)->MeasureProcessCPUTime()->UseRealTime();
void BM_WindowedSheepLevel1AfterMenu(benchmark::State& state) { windowed_sheep_level1(state, true); }
BENCHMARK(BM_WindowedSheepLevel1AfterMenu)->Unit(benchmark::kMillisecond)->MinTime(5.0)->MeasureProcessCPUTime()->UseRealTime();

// One start of the game to its exit after `--frames` frames (AT_COLD_FRAMES, 1 by default),
// in data; fresh: the data folder removed before every start (the save store and the kept
// shader programs with it), as on the first start after installing.
void cold_starts(benchmark::State& state, bool fresh) {
    if (!bench::have_display(state)) return;
    const auto data = std::filesystem::temp_directory_path() /
                      ((fresh ? "at-first-" : "at-cold-") + std::to_string(getpid()));
    const char* frames_env = std::getenv("AT_COLD_FRAMES");
    const std::string frames = frames_env && *frames_env ? frames_env : "1";
    std::error_code ec;
    bench::time_starts(state, {AT_GAME_EXE, "--frames", frames, "--data-dir", data.string()}, [&] {
        if (fresh) std::filesystem::remove_all(data, ec);
    });
    std::filesystem::remove_all(data, ec);
}

// The data folder is made by the first start and kept by the others: a player's usual start.
void BM_ColdStartToFirstMenuFrame(benchmark::State& state) { cold_starts(state, false); }
BENCHMARK(BM_ColdStartToFirstMenuFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Every start on an empty data folder: the first start after installing.
void BM_ColdStartFirstEverRun(benchmark::State& state) { cold_starts(state, true); }
BENCHMARK(BM_ColdStartFirstEverRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
