// Loading a scene of 5,000 nodes and 1,000 behaviours from its JSON file.
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace bench {

class Mover : public engine::Behaviour {
public:
    float speed = 1.0f;
    engine::Ref<engine::Node> target;
    void update() override { node().local_position += glm::vec3(speed * 0.001f, 0, 0); }
};
AT_REGISTER(Mover, s) {
    s.field("speed", &Mover::speed);
    s.field("target", &Mover::target);
}

}  // namespace bench

namespace {

std::filesystem::path write_scene() {
    using nlohmann::json;
    json roots = json::array();
    int made = 0;
    int leaves = 0;  // two of every nine leaves carry a behaviour: 1,000 of 4,500
    for (int r = 0; r < 50; ++r) {
        json root = {{"name", "Root" + std::to_string(r)}, {"children", json::array()}};
        ++made;
        for (int c = 0; c < 9; ++c) {
            json child = {{"name", "Child" + std::to_string(c)}, {"position", {c, 0, r}}, {"children", json::array()}};
            ++made;
            for (int g = 0; g < 10; ++g) {
                json leaf = {{"name", "Leaf" + std::to_string(g)}, {"rotation", {0, g * 10, 0}}};
                if (leaves++ % 9 < 2)
                    leaf["components"] = json::array(
                        {{{"type", "Mover"}, {"speed", 2.0}, {"target", "/Root" + std::to_string(r) + "/Child0"}}});
                ++made;
                child["children"].push_back(leaf);
            }
            root["children"].push_back(child);
        }
        roots.push_back(root);
    }
    const auto file = std::filesystem::temp_directory_path() / "at_bench_scene.json";
    std::ofstream(file) << json{{"nodes", roots}}.dump(1);
    return file;
}

void BM_LoadSceneFile5000Nodes(benchmark::State& state) {
    engine::Log::set_echo(false);
    const auto file = write_scene();
    const engine::SceneLoader loader(std::filesystem::temp_directory_path());
    for (auto _ : state) {
        auto scene = loader.load_file(file, "Bench", 0);
        if (!scene) state.SkipWithError("scene did not load");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_LoadSceneFile5000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
