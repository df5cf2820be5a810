// One frame of a scene with 5,000 nodes of which 1,000 carry a behaviour with an update.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public engine::Behaviour {
public:
    float speed = 30.0f;
    void update() override { node().local_position.y += speed * 0.001f; }
};

}  // namespace

namespace bench {
using Spinner = ::Spinner;
AT_REGISTER(Spinner, s) { s.field("speed", &Spinner::speed); }
}  // namespace bench

namespace {

std::unique_ptr<engine::Scene> build_scene() {
    auto scene = std::make_unique<engine::Scene>("Bench");
    int made = 0;
    int leaves = 0;  // two of every nine leaves carry a behaviour: 1,000 of 4,500
    for (int r = 0; r < 50; ++r) {
        engine::Node& root = scene->create_root("Root" + std::to_string(r));
        ++made;
        for (int c = 0; c < 9; ++c) {
            auto child = std::make_unique<engine::Node>("Child" + std::to_string(c));
            for (int g = 0; g < 10; ++g) {
                auto leaf = std::make_unique<engine::Node>("Leaf" + std::to_string(g));
                if (leaves++ % 9 < 2) leaf->add<Spinner>();
                ++made;
                child->add_child(std::move(leaf));
            }
            ++made;
            root.add_child(std::move(child));
        }
    }
    return scene;
}

void BM_Frame5000Nodes1000Behaviours(benchmark::State& state) {
    engine::Log::set_echo(false);
    engine::Engine engine;
    engine.run_scene(build_scene());
    engine.frame(1.0 / 60);
    const auto count = engine.ordered_components().size();
    for (auto _ : state) engine.frame(1.0 / 60);
    state.counters["behaviours"] = static_cast<double>(count);
}
BENCHMARK(BM_Frame5000Nodes1000Behaviours)->Unit(benchmark::kMicrosecond);

}  // namespace
