// Any bytes as the save file: the store opens it (or moves it aside and starts fresh), reads,
// writes and saves, and a second open finds what was saved. Never a crash.
#include "engine/core/Log.h"
#include "engine/store/SaveStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
fs::path work_dir() {
    // Memory-backed when the machine has it: the harness writes a file every run.
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("at-fuzz-store-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = work_dir();
    engine::Log::set_echo(false);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    const fs::path file = dir / "save.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    int level = 0;
    {
        engine::SaveStore store(file);
        level = store.get_int("sheep_level");
        (void)store.get_string("user");
        store.set_int("sheep_level", level == 2147483647 ? 0 : level + 1);
        store.set_string("user", "fuzz");
        store.flush();
    }
    {
        engine::SaveStore store(file);
        // Saved unless the file could not be used at all (then the store ran in memory).
        if (store.get_string("user") != "fuzz" && engine::Log::error_count() == 0) __builtin_trap();
    }
    engine::Log::clear();
    return 0;
}
