// Scene files of any bytes through the checker and the loader, with the game's own component
// types and content/prefabs to expand: a file is loaded or refused with problem lines, never a
// crash, a hang or unbounded memory.
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const engine::SceneLoader loader(AT_CONTENT_DIR);
    engine::Log::set_echo(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    auto scene = loader.load_text(text, "fuzz.json", "Fuzz", 0, &problems);
    if (!scene && problems.empty()) __builtin_trap();  // refused without saying why
    engine::Log::clear();
    return 0;
}
