// One frame of a scene with 5,000 nodes of which 1,000 carry a behaviour with an update.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class Spinner : public engine::Behaviour {
public:
    float speed = 30.0f;
    void update() override { node().local_position += glm::vec3(0, speed * 0.001f, 0); }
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

// The same scene, like for like with other engines' frame benches: every behaviour turns its
// node about the vertical axis, and every node's world matrix is brought up to date, as
// drawing the scene needs (the frame does that for the nodes that moved).
namespace {

class Turner : public engine::Behaviour {
public:
    glm::quat turn = glm::angleAxis(glm::radians(0.5f), glm::vec3(0, 1, 0));
    void update() override { node().local_rotation = turn * node().local_rotation; }
};

}  // namespace

namespace bench {
using Turner = ::Turner;
AT_REGISTER(Turner, s) {}
}  // namespace bench

namespace {

void collect_nodes(engine::Node& n, std::vector<engine::Node*>& out) {
    out.push_back(&n);
    for (const auto& c : n.children()) collect_nodes(*c, out);
}

// Roots of 100 nodes each (9 children of 10 leaves), two of every nine leaves turning.
void turn_and_world_matrices(benchmark::State& state, int roots) {
    engine::Log::set_echo(false);
    auto scene = std::make_unique<engine::Scene>("Bench");
    int leaves = 0;
    for (int r = 0; r < roots; ++r) {
        engine::Node& root = scene->create_root("Root" + std::to_string(r));
        root.local_position = {static_cast<float>(r), 0, 0};
        for (int c = 0; c < 9; ++c) {
            auto child = std::make_unique<engine::Node>("Child" + std::to_string(c));
            child->local_position = {0, 0, static_cast<float>(c)};
            for (int g = 0; g < 10; ++g) {
                auto leaf = std::make_unique<engine::Node>("Leaf" + std::to_string(g));
                leaf->local_position = {0, static_cast<float>(g), 0};
                if (leaves++ % 9 < 2) leaf->add<Turner>();
                child->add_child(std::move(leaf));
            }
            root.add_child(std::move(child));
        }
    }
    engine::Engine engine;
    engine.run_scene(std::move(scene));
    std::vector<engine::Node*> nodes;
    for (const auto& root : engine.scene()->roots()) collect_nodes(*root, nodes);
    engine.frame(1.0 / 60);
    for (engine::Node* n : nodes) n->world_matrix();  // as the first drawn frame leaves them
    for (auto _ : state) {
        engine.frame(1.0 / 60);
        engine.update_world_matrices();  // what drawing the frame starts with
    }
    for (engine::Node* n : nodes)
        if (!n->world_matrix_current()) state.SkipWithError("a world matrix was left out of date");
    state.counters["nodes"] = static_cast<double>(nodes.size());
    state.counters["behaviours"] = static_cast<double>(engine.ordered_components().size());
    // The frame's time per node in seconds, printed with its SI prefix ("1.5n" is 1.5 ns).
    state.counters["s_per_node"] = benchmark::Counter(static_cast<double>(nodes.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_Frame5000NodesTurnAndWorldMatrices(benchmark::State& state) { turn_and_world_matrices(state, 50); }
BENCHMARK(BM_Frame5000NodesTurnAndWorldMatrices)->Unit(benchmark::kMicrosecond);

// The same frame at 1,000 to 100,000 nodes (the argument), a fifth of the leaves turning: how
// the cost per node grows with the scene.
void BM_FrameNodesTurnAndWorldMatrices(benchmark::State& state) {
    turn_and_world_matrices(state, static_cast<int>(state.range(0) / 100));
}
BENCHMARK(BM_FrameNodesTurnAndWorldMatrices)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
