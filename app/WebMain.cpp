// animal-transport in a browser page (web/index.html). The page passes the query string's
// `scene` and `scenario` as arguments and mounts the save folder on IndexedDB before this
// runs. The browser drives the frames (emscripten_set_main_loop), so nothing blocks; while a
// scenario runs, and after it, each frame yields to the browser so the page keeps drawing. Every frame in
// which the save folder changed is followed by a sync to IndexedDB.
#include "app/Game.h"

#include "engine/core/Log.h"

#include <emscripten.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* kDataDir = "/data";     // mounted on IndexedDB by the page
constexpr const char* kScenarioDir = "/scenarios";  // the scenario files packed with the content

bool in_scenario = false;        // a scenario was asked for
bool yield_after_frame = false;  // frames run in a loop of ours rather than the browser's
std::function<void()> browser_frame;
std::uint64_t synced_fingerprint = 0;  // of the save folder as IndexedDB last got it

// A cheap fingerprint of the save folder: names, sizes and modification times.
std::uint64_t data_fingerprint() {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kDataDir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        for (char c : e.path().filename().string()) mix(static_cast<unsigned char>(c));
        mix(e.file_size(ec));
        mix(static_cast<std::uint64_t>(e.last_write_time(ec).time_since_epoch().count()));
    }
    return h;
}

void after_frame() {
    EM_ASM({ if (Module.frameDone) Module.frameDone(); });
    if (const std::uint64_t now = data_fingerprint(); now != synced_fingerprint) {
        synced_fingerprint = now;
        EM_ASM({ if (Module.syncSaves) Module.syncSaves(); });
    }
    // A scenario runs its frames in a loop; give the browser the turn between them.
    if (yield_after_frame) emscripten_sleep(0);
}

void run_browser_frame() { browser_frame(); }

void main_loop(int code, std::function<void()> frame) {
    browser_frame = std::move(frame);
    if (!in_scenario) {
        EM_ASM({ if (Module.gameStarted) Module.gameStarted(); });
        // Leaves main without unwinding its stack: the game set up there lives on.
        emscripten_set_main_loop(run_browser_frame, 0, 1);
        return;
    }
    // The page and the browser test read this line.
    if (code == 0)
        engine::Log::info("scenario: passed");
    else
        engine::Log::errorf("scenario: failed (exit code {})", code);
    EM_ASM({ if (Module.scenarioDone) Module.scenarioDone($0); }, code);
    EM_ASM({ if (Module.gameStarted) Module.gameStarted(); });
    // The scenario's frames yielded to the browser, so main now runs resumed from a sleep,
    // where leaving through emscripten_set_main_loop's throw is not caught (and a sleeping
    // main pauses that loop). So the game goes on in this loop, yielding after each frame.
    for (;;) browser_frame();
}

// A scenario name from the page: "e2e/sheep_level1" is /scenarios/e2e/sheep_level1.scenario.
// Only names made of letters, digits, '_', '-' and '/' are taken, so a link cannot reach
// other files.
std::string scenario_file(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/')) return {};
    return std::string(kScenarioDir) + "/" + name + ".scenario";
}

}  // namespace

int main(int argc, char** argv) {
    app::Options o;
    o.data_dir = kDataDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--scene") {
            o.scene = value;
        } else if (key == "--verbose") {
            o.verbose = value == "1";
        } else if (key == "--scenario") {
            o.scenario = scenario_file(value);
            if (o.scenario.empty()) {
                engine::Log::errorf("scenario name \"{}\" is not one of the packed ones", value);
                o.scenario = std::string(kScenarioDir) + "/(invalid name)";
            }
        }
    }
    synced_fingerprint = data_fingerprint();  // the folder as the page read it from IndexedDB
    in_scenario = !o.scenario.empty();
    // A scenario's diagnostic lines are what its runner reads on the console.
    if (in_scenario) o.verbose = true;
    yield_after_frame = in_scenario;
    o.after_frame = after_frame;
    o.main_loop = main_loop;
    const int code = app::run_game(o);
    // Only reached when the game could not start (no WebGL 2 context, no scenes, bad scenario).
    if (in_scenario) EM_ASM({ if (Module.scenarioDone) Module.scenarioDone($0); }, code);
    EM_ASM({ if (Module.gameFailed) Module.gameFailed($0); }, code);
    return code;
}
