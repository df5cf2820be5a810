// Any bytes as the save file, opened through a file layer that fails one chosen open, read,
// write, sync or lock (or every one from then on) with an I/O error, a full disk or a
// permission error. The store opens the file (or moves it aside when it is damaged), reads,
// writes and saves; never a crash. Then, with the fault gone:
// - a file that opens cleanly without faults is never moved aside because of one;
// - a save that was reported done is found by the next open;
// - a good file keeps its values through the fault (or holds the newer ones).
// The first four bytes choose the fault: operation, which call, kind and whether it lasts.
#include "../store/FaultVfs.h"

#include "engine/core/Log.h"
#include "engine/store/SaveStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using test_support::FaultVfs;
using test_support::FileFault;
using test_support::FileOp;

namespace {
fs::path work_dir() {
    // Memory-backed when the machine has it: the harness writes files every run.
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("at-fuzz-store-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

bool moved_aside(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

void write_file(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A broken promise: says which, then stops the run for libFuzzer to keep the input.
[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz_store: %s\n", what);
    for (const auto& line : engine::Log::lines()) std::fprintf(stderr, "  log: %s\n", line.c_str());
    __builtin_trap();
}

struct Values {
    int level = 0;
    std::string user;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = work_dir();
    static const bool installed = (FaultVfs::install(), true);
    (void)installed;
    engine::Log::set_echo(false);
    if (size < 4) return 0;
    const auto op = static_cast<FileOp>(data[0] % 5);
    const int nth = 1 + data[1] % 64;
    const auto fault = static_cast<FileFault>(data[2] % 3);
    const bool persistent = (data[3] & 1) != 0;
    data += 4;
    size -= 4;

    std::error_code ec;
    fs::remove_all(dir, ec);
    const fs::path control_dir = dir / "control", faulted_dir = dir / "faulted";
    fs::create_directories(control_dir);
    fs::create_directories(faulted_dir);
    const fs::path control = control_dir / "save.db", file = faulted_dir / "save.db";
    write_file(control, data, size);
    write_file(file, data, size);

    // The same bytes without faults: is it a store, and what does it hold?
    Values before;
    bool good = false;
    {
        engine::Log::clear();
        engine::SaveStore store(control);
        before = {store.get_int("sheep_level"), store.get_string("user")};
        good = !moved_aside(control_dir) && engine::Log::error_count() == 0;
    }

    engine::Log::clear();
    bool saved = false;
    int level = 0;
    Values held;  // what the store holds at the end of the session
    FaultVfs::arm(op, nth, fault, persistent);
    {
        engine::SaveStore store(file);
        level = store.get_int("sheep_level");
        (void)store.get_string("user");
        level = level == 2147483647 ? 0 : level + 1;
        store.set_int("sheep_level", level);
        store.set_string("user", "fuzz");
        store.flush();
        store.flush();
        saved = store.all_saved() && store.saving();
        // A store that could not read the file at first takes the saved values once it can.
        held = {store.get_int("sheep_level"), store.get_string("user")};
        if (held.user != "fuzz" && held.user != before.user) broken("the session holds a value nobody wrote");
    }
    FaultVfs::disarm();
    if (good && moved_aside(faulted_dir)) broken("a good store was moved aside for a fault");

    {
        engine::SaveStore store(file);
        const Values after{store.get_int("sheep_level"), store.get_string("user")};
        if (saved && (after.user != held.user || after.level != held.level)) broken("a save reported done was lost");
        if (good && !(after.user == held.user && after.level == held.level) &&
            !(after.user == before.user && after.level == before.level))
            broken("a good store lost its values");
    }
    engine::Log::clear();
    return 0;
}
