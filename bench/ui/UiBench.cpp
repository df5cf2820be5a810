// Building the UI draw list of a busy screen (200 elements, 50 texts) and hit testing it.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/NumberText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Measures building the UI draw list for a 1280 by 720 window and finding what can be reached at a
// point. Screen builds a canvas of panels, gives Input the window size, moves the scene into its
// engine and then fetches the UiSystem that the benchmarks call. The pointers in texts outlast
// that move because only the unique_ptr changes hands, not the nodes. One benchmark builds the
// list from an unchanged screen, while another rewrites the texts before each build.
struct Screen {
    Engine engine;
    std::vector<Text*> texts;
    UiSystem* ui = nullptr;

    Screen() {
        Log::set_echo(false);
        auto scene = std::make_unique<Scene>("Bench");
        Node& canvas = scene->create_root("Canvas");
        canvas.add<Canvas>();
        // 20 panels of 10 elements: images, buttons, sliders.
        for (int p = 0; p < 20; ++p) {
            Node& panel = canvas.add_child(std::make_unique<Node>(fmt::format("Panel{}", p)));
            UiRect& pr = panel.add<UiRect>();
            pr.anchor_min = pr.anchor_max = {0, 0};
            pr.pivot = {0, 0};
            // Five columns of 256 and four rows of 180 fill 1280 by 720 exactly; panel 7 starts at
            // (512, 180). The smaller panel size leaves gaps of 6 and 5.
            pr.position = {static_cast<float>((p % 5) * 256), static_cast<float>((p / 5) * 180)};
            pr.size = {250, 175};
            for (int i = 0; i < 10; ++i) {
                Node& n = panel.add_child(std::make_unique<Node>(fmt::format("E{}", i)));
                UiRect& r = n.add<UiRect>();
                r.anchor_min = r.anchor_max = {0, 0};
                r.position = {25.0f + static_cast<float>(i % 5) * 50, 40.0f + static_cast<float>(i / 5) * 90};
                r.size = {45, 40};
                // In each panel, elements 3 and 7 become sliders, the even ones are images with a
                // button, and 1, 5 and 9 are plain images filled by half.
                if (i % 4 == 3) {
                    n.add<Slider>().value = 0.3f;
                } else {
                    Image& img = n.add<Image>();
                    img.color = {0.2f, 0.5f, 0.9f, 1};
                    img.fill_amount = i % 2 ? 0.5f : 1.0f;
                    if (i % 2 == 0) n.add<Button>();
                }
                // Elements 0 and 2 of all 20 panels give 40 texts, and element 5 of the first ten
                // panels gives the other 10.
                if (p * 10 + i < 250 && (i == 0 || i == 2 || (i == 5 && p < 10))) {
                    Text& t = n.add<Text>();
                    t.text = fmt::format("<size=30>{}</size> animals", p * 10 + i);
                    t.font_size = 18;
                    t.alignment = MiddleCenter;
                    texts.push_back(&t);
                }
            }
        }
        engine.system<Input>().set_window_size(1280, 720);
        engine.run_scene(std::move(scene));
        ui = &engine.system<UiSystem>();
    }
};

void BM_DrawListStaticScreen(benchmark::State& state) {
    Screen screen;
    UiDrawList list;
    for (auto _ : state) {
        screen.ui->build_draw_list(1280, 720, list);
        benchmark::DoNotOptimize(list.quads.data());
    }
    state.counters["texts"] = static_cast<double>(screen.texts.size());
    state.counters["quads"] = static_cast<double>(list.quads.size());
}
BENCHMARK(BM_DrawListStaticScreen);

// Every text changes every frame (worst case; usually a timer or two do).
void BM_DrawListAllTextsChanging(benchmark::State& state) {
    Screen screen;
    UiDrawList list;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // The value moves by 0.5 a frame, so text 3 is given 3.5 on the first frame and 4 on the
        // next. Formatting the strings happens inside the timed loop and is part of the result.
        for (std::size_t i = 0; i < screen.texts.size(); ++i)
            screen.texts[i]->set_text(fmt::format("<size=30>{}</size> s", number_text(frame * 0.5 + static_cast<double>(i))));
        screen.ui->build_draw_list(1280, 720, list);
        benchmark::DoNotOptimize(list.quads.data());
    }
    state.counters["quads"] = static_cast<double>(list.quads.size());
}
BENCHMARK(BM_DrawListAllTextsChanging);

void BM_HitTest(benchmark::State& state) {
    Screen screen;
    // The query is the same each time, at the middle of the window. DoNotOptimize keeps the
    // compiler from dropping a result that nothing else uses.
    for (auto _ : state) benchmark::DoNotOptimize(screen.ui->reachable_at({640, 360}));
}
BENCHMARK(BM_HitTest);

}  // namespace
