// Scene files of any bytes through the checker and the loader, with the game's own component
// types and content/prefabs to expand: a file is loaded or refused with problem lines, never a
// crash, a hang or unbounded memory. A scene that loads is started and stepped a few frames
// (its scripts' start-ups, physics, UI, animation), so faults that show only when a scene runs
// are found too.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const engine::SceneLoader loader(AT_CONTENT_DIR);
    engine::Log::set_echo(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    engine::ClassState::reset_all();
    {
        engine::Engine engine;
        // Scripts may ask for other scenes: the game's list, but nothing is built from it.
        loader.install(engine);
        engine.set_scene_factory([](const std::string&, int) { return std::unique_ptr<engine::Scene>(); });
        auto scene = loader.load_text(text, "fuzz.json", "Fuzz", 0, &problems);
        if (!scene && problems.empty()) __builtin_trap();  // refused without saying why
        if (scene) {
            engine.run_scene(std::move(scene));
            for (int frame = 0; frame < 4; ++frame) engine.frame(1.0 / 60);
        }
    }
    engine::Log::clear();
    return 0;
}
