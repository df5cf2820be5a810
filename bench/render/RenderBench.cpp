// Frames per second of a busy scene on whatever GL the machine has (Mesa's software
// renderer here): 2,000 meshes of mixed kinds in view, a shadowing sun, fog, and a UI of
// panels and text on top, at 1280x720 in a hidden window. The goal is 60 frames a second.
// Set AT_BENCH_SCREENSHOT=path to keep a picture of the scene. The CPU column is the work of
// every thread of the process (a software renderer shades pixels on many threads).
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

using namespace engine;

namespace {

constexpr const char* kMeshes[] = {"box", "cylinder", "sphere", "capsule", "cone", "wheel", "box", "box"};

Node& ui_node(Node& parent, const char* name, glm::vec2 pos, glm::vec2 size) {
    Node& n = parent.add_child(std::make_unique<Node>(name));
    auto& r = n.add<UiRect>();
    r.anchor_min = r.anchor_max = r.pivot = {0, 0};
    r.position = pos;
    r.size = size;
    return n;
}

void build_scene(Scene& scene, int count) {
    Node& ground = scene.create_root("Ground");
    ground.local_scale = {400, 1, 400};
    ground.add<MeshRenderer>("plane", glm::vec4(0.4f, 0.62f, 0.32f, 1)).cast_shadows = false;
    // A field of meshes in front of the camera, 50 across.
    for (int i = 0; i < count; ++i) {
        Node& n = scene.create_root("Thing");
        const int col = i % 50, row = i / 50;
        n.local_position = {(static_cast<float>(col) - 24.5f) * 2.0f, 0.6f, 4.0f + static_cast<float>(row) * 2.0f};
        n.local_scale = glm::vec3(1.0f + 0.1f * static_cast<float>(i % 5));
        n.set_local_euler_angles({0, static_cast<float>(i * 37 % 360), 0});
        const glm::vec4 colour{0.3f + 0.7f * static_cast<float>(i % 7) / 6.0f,
                               0.3f + 0.7f * static_cast<float>(i % 5) / 4.0f,
                               0.3f + 0.7f * static_cast<float>(i % 3) / 2.0f, 1.0f};
        n.add<MeshRenderer>(kMeshes[i % 8], colour);
    }
    Node& cam = scene.create_root("Camera");
    cam.local_position = {0, 18, -14};
    Camera& c = cam.add<Camera>();
    c.fog_start = 60;
    c.fog_end = 160;
    cam.look_at({0, 0, 30});
    scene.create_root("Sun").add<Light>().node().set_local_euler_angles({50, -30, 0});

    // A game screen's worth of UI: a top bar, buttons and labels.
    Node& canvas = scene.create_root("Canvas");
    canvas.add<Canvas>();
    ui_node(canvas, "Bar", {0, 640}, {1280, 80}).add<Image>().color = {0, 0, 0, 0.5f};
    for (int i = 0; i < 6; ++i) {
        Node& b = ui_node(canvas, "Button", {40.0f + 200.0f * static_cast<float>(i), 30}, {180, 70});
        b.add<Image>().color = {0.95f, 0.6f, 0.1f, 0.9f};
        Node& t = ui_node(b, "Label", {0, 0}, {180, 70});
        Text& text = t.add<Text>();
        text.text = "Button " + std::to_string(i + 1);
        text.font_size = 28;
        text.alignment = 4;
    }
    Text& title = ui_node(canvas, "Title", {20, 650}, {900, 60}).add<Text>();
    title.text = "Level 12   Time 2:29   Animals 3/5";
    title.font_size = 40;
    title.color = {1, 1, 1, 1};
}

void BM_Frame(benchmark::State& state) {
    Log::set_echo(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.offscreen = true;
    o.vsync = false;
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(o);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    {
        Engine engine;
        auto scene = std::make_unique<Scene>("Bench");
        build_scene(*scene, static_cast<int>(state.range(0)));
        engine.run_scene(std::move(scene));
        Renderer& renderer = Renderer::create(engine, *window);
        renderer.set_shadows(state.range(1) != 0);
        engine.frames(3, 1.0 / 60);  // warm-up: atlas upload, shader variants
        glFinish();
        for (auto _ : state) {
            engine.frame(1.0 / 60);
            glFinish();  // count the drawing, not just the queueing
        }
        const auto& s = renderer.stats();
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["drawn"] = s.instances;
        state.counters["shadow_casters"] = s.shadow_instances;
        state.counters["draw_calls"] = s.draw_calls;
        state.counters["ui_quads"] = s.ui_quads;
        state.counters["triangles"] = s.triangles;
        if (const char* shot = std::getenv("AT_BENCH_SCREENSHOT"); shot && *shot && state.range(1))
            renderer.screenshot(shot);
    }
    Log::set_echo(true);
}

}  // namespace

// 2,000 meshes with and without the shadow map; 500 meshes is a busy level of the game.
BENCHMARK(BM_Frame)
    ->ArgNames({"meshes", "shadows"})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({500, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
