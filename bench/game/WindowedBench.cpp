// The game as a player sees it: sheep level 1 in a 1280x720 window on whatever GL the machine
// has (Mesa's software renderer under Xvfb here), frames per second including the present,
// with the memory of the process once the level runs, at the quality the game would choose
// (AT_RENDER_QUALITY=low|medium|high sets it). Needs a display (DISPLAY set); run it under
// `taskset -c 0,1` for the two-core figure.
//
// The cold start: process start of the game to its exit after the first presented frame
// of the main menu (`--frames 1`; AT_COLD_FRAMES=2 for a game that shows an empty boot frame
// first), in milliseconds: with the data folder the first start leaves (shader programs kept),
// and on an empty data folder every time.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

extern char** environ;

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

void BM_WindowedSheepLevel1(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    engine::Log::set_echo(false);
    engine::ClassState::reset_all();
    std::unique_ptr<engine::Window> window;
    engine::WindowOptions o;
    o.vsync = false;
    o.depth_buffer = engine::Renderer::draws_into_window(engine::Renderer::default_quality());  // as the game does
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
        renderer.set_quality(engine::Renderer::default_quality());  // as the game starts
        state.SetLabel(std::string("quality ") + engine::Renderer::quality_name(renderer.quality()));
        e.system<engine::Input>().set_window_size(window->width(), window->height());
        engine::save_store().set_int("MSheep", 1);
        engine::save_store().set_int("SLevel", 1);
        e.load_scene("Gameplay");
        auto& input = e.system<engine::Input>();
        auto frame = [&] {
            window->poll([&](const SDL_Event& ev) { input.handle_event(ev); });
            e.frame(1.0 / 60);
        };
        for (int i = 0; i < 30; ++i) frame();  // the level loaded, shaders and atlas warm
        glFinish();
        for (auto _ : state) frame();
        glFinish();
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["peak_rss_MiB"] = proc_mib("/proc/self/status", "VmHWM:");
        state.counters["anon_MiB"] = proc_mib("/proc/self/smaps_rollup", "Anonymous:");
        state.counters["rss_MiB"] = proc_mib("/proc/self/status", "VmRSS:");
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
BENCHMARK(BM_WindowedSheepLevel1)->Unit(benchmark::kMillisecond)->MinTime(5.0)->MeasureProcessCPUTime()->UseRealTime();

// One start of the game to its exit after `--frames` frames (AT_COLD_FRAMES, 1 by default),
// in data; fresh: the data folder removed before every start (the save store and the kept
// shader programs with it), as on the first start after installing.
void cold_starts(benchmark::State& state, bool fresh) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const auto data = std::filesystem::temp_directory_path() /
                      ((fresh ? "at-first-" : "at-cold-") + std::to_string(getpid()));
    const std::string data_dir = data.string();
    const std::string exe = AT_GAME_EXE;
    const char* frames_env = std::getenv("AT_COLD_FRAMES");
    const std::string frames = frames_env && *frames_env ? frames_env : "1";
    std::error_code ec;
    for (auto _ : state) {
        if (fresh) std::filesystem::remove_all(data, ec);
        char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("--frames"), const_cast<char*>(frames.c_str()),
                        const_cast<char*>("--data-dir"), const_cast<char*>(data_dir.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const auto start = std::chrono::steady_clock::now();
        const int err = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (err != 0) {
            state.SkipWithError("cannot start the game");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game failed");
            return;
        }
    }
    std::filesystem::remove_all(data, ec);
}

// The data folder is made by the first start and kept by the others: a player's usual start.
void BM_ColdStartToFirstMenuFrame(benchmark::State& state) { cold_starts(state, false); }
BENCHMARK(BM_ColdStartToFirstMenuFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Every start on an empty data folder: the first start after installing.
void BM_ColdStartFirstEverRun(benchmark::State& state) { cold_starts(state, true); }
BENCHMARK(BM_ColdStartFirstEverRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
