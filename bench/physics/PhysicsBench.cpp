// One physics step of a busy level: 50 dynamic bodies (boxes and balls, resting and
// rolling) among 20 trigger volumes with scripts listening, on a static floor with walls.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace engine;

namespace {

// Times a 0.02 s physics step on scenes built in code. Level puts boxes and balls among walls and
// trigger boxes, hands the scene to its Engine and runs it for 100 frames, so that the timed loops
// start from a world already in motion. One benchmark steps PhysicsWorld directly, one runs a
// whole engine frame, and one steps a single body beside colliders that nothing moves. The
// listeners only count trigger messages, which keeps the script work small.
class Listener : public Behaviour {
public:
    int messages = 0;
    void on_trigger_enter(Collider&) override { ++messages; }
    void on_trigger_stay(Collider&) override { ++messages; }
    void on_trigger_exit(Collider&) override { ++messages; }
};

Node& add_box(Scene& scene, const std::string& name, glm::vec3 at, glm::vec3 size, bool trigger) {
    Node& n = scene.create_root(name);
    n.local_position = at;
    auto& b = n.add<BoxCollider>();
    b.size = size;
    b.is_trigger = trigger;
    return n;
}

struct Level {
    Engine engine;
    Listener* listener = nullptr;

    Level() {
        Log::set_echo(false);
        auto scene = std::make_unique<Scene>("Bench");
        add_box(*scene, "Floor", {0, -0.5f, 0}, {200, 1, 200}, false);
        // Walls 0 and 1 stand at x = -30 and 30 and run along z; walls 2 and 3 stand at z = 30 and
        // -30 and run along x.
        for (int i = 0; i < 4; ++i)
            add_box(*scene, "Wall", {i < 2 ? (i ? 30.0f : -30.0f) : 0.0f, 1, i < 2 ? 0.0f : (i == 2 ? 30.0f : -30.0f)},
                    i < 2 ? glm::vec3(1, 3, 60) : glm::vec3(60, 3, 1), false);
        // Five columns 10 apart and four rows 12 apart: trigger 7 is in column 2, row 1, at x = 0,
        // z = -6.
        for (int i = 0; i < 20; ++i) {
            Node& t = add_box(*scene, "Trigger", {(i % 5) * 10.0f - 20.0f, 1, (i / 5) * 12.0f - 18.0f}, {6, 3, 6}, true);
            listener = &t.add<Listener>();
        }
        for (int i = 0; i < 50; ++i) {
            Node& n = scene->create_root("Body");
            // Each row of ten starts 0.3 higher than the one before. Row 0 is at 0.5, which rests
            // a unit box on the floor's top at y = 0, while row 4 starts at 1.7 and has to drop.
            n.local_position = {(i % 10) * 5.0f - 22.0f, 0.5f + (i / 10) * 0.3f, (i / 10) * 10.0f - 20.0f};
            if (i % 2) {
                n.add<SphereCollider>().radius = 0.5f;
            } else {
                n.add<BoxCollider>().size = {1, 1, 1};
            }
            auto& rb = n.add<Rigidbody>();
            rb.mass = 10;
            // The push goes to ten bodies: 0, 10, 20, 30 and 40 are boxes, 5, 15, 25, 35 and 45
            // are balls.
            if (i % 5 == 0) rb.set_velocity({3, 0, 1});  // some keep rolling about
        }
        engine.run_scene(std::move(scene));
        engine.frames(100, 0.02);  // settle
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    PhysicsWorld& world = level.engine.system<PhysicsWorld>();
    // The world is not reset between iterations, so the counters below describe it after the last
    // step.
    for (auto _ : state) world.physics_step(0.02);
    state.counters["pairs"] = static_cast<double>(world.touching_pair_count());
    state.counters["bodies"] = static_cast<double>(world.body_count());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// The same step as the frame loop runs it (fixed_update of every script included).
void BM_FrameWithOnePhysicsStep(benchmark::State& state) {
    Level level;
    for (auto _ : state) level.engine.frame(0.02);
}
BENCHMARK(BM_FrameWithOnePhysicsStep)->Unit(benchmark::kMicrosecond);

// The cost static level geometry adds to every step: 500 colliders four levels deep
// (/Gameplay/Levels/LevelN/Props/Box), none of them moving, one body resting on the floor.
void BM_StepWithStaticLevel(benchmark::State& state) {
    Engine engine;
    Log::set_echo(false);
    auto scene = std::make_unique<Scene>("Bench");
    add_box(*scene, "Floor", {0, -0.5f, 0}, {200, 1, 200}, false);
    Node& levels = scene->create_root("Gameplay").add_child(std::make_unique<Node>("Levels"));
    const int count = static_cast<int>(state.range(0));
    for (int l = 0; l < 10; ++l) {
        Node& level = levels.add_child(std::make_unique<Node>("Level"));
        level.local_position = {l * 15.0f - 70.0f, 0, 0};
        Node& props = level.add_child(std::make_unique<Node>("Props"));
        // The count is shared by ten levels with integer division, so 500 gives 50 boxes each and
        // a count that is not a multiple of ten is rounded down.
        for (int i = 0; i < count / 10; ++i) {
            Node& b = props.add_child(std::make_unique<Node>("Box"));
            b.local_position = {(i % 5) * 2.0f, 0.5f, (i / 5) * 2.0f - 50.0f};
            // Turning each box 0.3 radians further than the last keeps most of them off the world
            // axes.
            b.local_rotation = glm::angleAxis(0.3f * static_cast<float>(i), glm::vec3(0, 1, 0));
            b.add<BoxCollider>().is_trigger = i % 4 == 0;
        }
    }
    Node& body = scene->create_root("Body");
    // The boxes reach no further than about z = -32, so the body at z = 60 stays well away from
    // them.
    body.local_position = {0, 0.5f, 60};
    body.add<SphereCollider>();
    body.add<Rigidbody>();
    engine.run_scene(std::move(scene));
    engine.frames(20, 0.02);
    PhysicsWorld& world = engine.system<PhysicsWorld>();
    for (auto _ : state) world.physics_step(0.02);
    state.counters["colliders"] = static_cast<double>(world.collider_count());
}
// The run with 0 still has the floor, the body and the empty level nodes, so the difference
// between the two runs is what the boxes add.
BENCHMARK(BM_StepWithStaticLevel)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
