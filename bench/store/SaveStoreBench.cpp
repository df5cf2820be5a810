// Cost of the per-frame save: a frame writes a few values, then the engine flushes.
// Goal: at most 20 us per write, amortised over a frame of 10 writes (see the "per_write" column).
#include "engine/store/SaveStore.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

constexpr int kWritesPerFrame = 10;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "savestore-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A store that already holds `existing` saved values, like a player some hours in.
void fill(engine::SaveStore& store, int existing) {
    for (int i = 0; i < existing; ++i) {
        store.set_int("stat." + std::to_string(i), i);
        if (i % 4 == 0) store.set_string("note." + std::to_string(i), "delivered a giraffe to the harbour");
    }
    store.flush();
}

void report(benchmark::State& state) {
    const auto writes = static_cast<double>(state.iterations() * kWritesPerFrame);
    state.SetItemsProcessed(state.iterations() * kWritesPerFrame);
    state.counters["per_write"] =
        benchmark::Counter(writes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TenIntWritesThenFlush(benchmark::State& state) {
    engine::Log::set_echo(false);
    TempDir dir;
    engine::SaveStore store(dir.path() / "save.db");
    fill(store, static_cast<int>(state.range(0)));
    std::array<std::string, kWritesPerFrame> keys;
    for (int i = 0; i < kWritesPerFrame; ++i) keys[i] = "stat." + std::to_string(i * 7);

    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWritesPerFrame; ++i) store.set_int(keys[i], frame + i);
        store.flush();
        ++frame;
    }
    report(state);
}

// Closer to a real frame: counters plus a couple of strings (last cargo, route name).
void BM_TenMixedWritesThenFlush(benchmark::State& state) {
    engine::Log::set_echo(false);
    TempDir dir;
    engine::SaveStore store(dir.path() / "save.db");
    fill(store, static_cast<int>(state.range(0)));
    const std::array<std::string, 3> cargo = {"giraffe", "two penguins and a crate of fish", "elephant"};

    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWritesPerFrame - 3; ++i) store.set_int("stat." + std::to_string(i), frame + i);
        store.set_string("cargo.last", cargo[frame % 3]);
        store.set_string("route.current", "harbour-to-zoo-" + std::to_string(frame % 17));
        store.set_string("note.0", frame % 2 ? "on time" : "late");
        store.flush();
        ++frame;
    }
    report(state);
}

BENCHMARK(BM_TenIntWritesThenFlush)->Arg(100)->Arg(10000)->UseRealTime();
BENCHMARK(BM_TenMixedWritesThenFlush)->Arg(100)->Arg(10000)->UseRealTime();

}  // namespace
