// animal-transport in a browser page (web/index.html). The page passes the query string's
// `scene` (and, to the scenario build, `scenario`) as arguments and mounts the save folder on
// IndexedDB before this runs. The browser drives the frames (emscripten_set_main_loop), so
// nothing blocks. In the scenario build (AT_WEB_SCENARIOS, with ASYNCIFY) each frame of a
// scenario, and after it, yields to the browser so the page keeps drawing. Every frame in
// which the save folder changed is followed by a sync to IndexedDB.
#include "app/Game.h"

#include "engine/core/Log.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/UiSystem.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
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

const engine::Scene* shown_scene = nullptr;  // the scene the page was last told about

void after_frame() {
    EM_ASM({ if (Module.frameDone) Module.frameDone(); });
    const engine::Engine* e = engine::Engine::current_or_null();
    if (const engine::Scene* scene = e ? e->scene() : nullptr; scene && scene != shown_scene) {
        shown_scene = scene;
        EM_ASM({ if (Module.sceneShown) Module.sceneShown(UTF8ToString($0)); }, scene->name().c_str());
    }
    if (const std::uint64_t now = data_fingerprint(); now != synced_fingerprint) {
        synced_fingerprint = now;
        EM_ASM({ if (Module.syncSaves) Module.syncSaves(); });
    }
    // A scenario runs its frames in a loop; give the browser the turn between them.
#if AT_WEB_SCENARIOS
    if (yield_after_frame) emscripten_sleep(0);
#endif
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

// What a phone's keyboard typed into the page's text field (web/page.js): typed into the game.
extern "C" EMSCRIPTEN_KEEPALIVE void at_web_type_text(const char* text) {
    if (engine::Input* input = engine::Input::current(); input && text) input->type_text(text);
}

// For the browser tests, which play the page by touch like a player: where on the canvas (in
// its pixels) a UI node shows, the middle of the points that reach it; false when nowhere.
namespace {
float point_of_x = 0.0f;
float point_of_y = 0.0f;
}  // namespace
extern "C" EMSCRIPTEN_KEEPALIVE int at_web_point_of(const char* path) {
    engine::Engine* e = engine::Engine::current_or_null();
    engine::UiSystem* ui = engine::UiSystem::current();
    engine::Input* input = engine::Input::current();
    engine::Node* node = e && e->scene() && path ? e->scene()->find_path(path) : nullptr;
    if (!node || !ui || !input) return 0;
    const glm::ivec2 size = input->window_size();
    const int step = std::max(2, std::min(size.x, size.y) / 120);
    double sx = 0.0, sy = 0.0;
    int hits = 0;
    for (int y = step / 2; y < size.y; y += step)
        for (int x = step / 2; x < size.x; x += step)
            for (const engine::Node* n = ui->hit_node({static_cast<float>(x), static_cast<float>(y)}); n; n = n->parent())
                if (n == node) {
                    sx += x;
                    sy += y;
                    ++hits;
                    break;
                }
    if (hits == 0) return 0;
    point_of_x = static_cast<float>(sx / hits);
    point_of_y = static_cast<float>(sy / hits);
    return 1;
}
extern "C" EMSCRIPTEN_KEEPALIVE float at_web_point_x() { return point_of_x; }
extern "C" EMSCRIPTEN_KEEPALIVE float at_web_point_y() { return point_of_y; }

// The save store's number under a key, and an input axis, as the game sees them now.
extern "C" EMSCRIPTEN_KEEPALIVE int at_web_saved_int(const char* key) {
    return engine::Engine::current_or_null() && key ? engine::save_store().get_int(key) : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* at_web_saved_string(const char* key) {
    static std::string value;
    value = engine::Engine::current_or_null() && key ? engine::save_store().get_string(key) : std::string();
    return value.c_str();
}
// Whether a node of the scene is active (itself and its parents): 1, 0, or -1 when missing.
extern "C" EMSCRIPTEN_KEEPALIVE int at_web_active(const char* path) {
    engine::Engine* e = engine::Engine::current_or_null();
    const engine::Node* node = e && e->scene() && path ? e->scene()->find_path(path) : nullptr;
    return node ? (node->active_in_hierarchy() ? 1 : 0) : -1;
}
extern "C" EMSCRIPTEN_KEEPALIVE float at_web_axis(const char* name) {
    const engine::Input* input = engine::Input::current();
    return input && name ? input->axis(name) : 0.0f;
}

int main(int argc, char** argv) {
    // Static: the game's session keeps a reference to its options past main's return.
    static app::Options o;
    o.data_dir = kDataDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--scene") {
            o.scene = value;
        } else if (key == "--pixel-budget") {
            o.pixel_budget = std::atoi(value.c_str());
        } else if (key == "--verbose") {
            o.verbose = value == "1";
        } else if (key == "--scenario") {
#if !AT_WEB_SCENARIOS
            // The shipped page packs no scenarios and cannot pause inside a frame loop.
            engine::Log::errorf("scenario \"{}\": scenarios run in the scenario build (web-scenarios)", value);
            continue;
#endif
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
