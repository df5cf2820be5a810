/*
 * Drives the two kinds of loading bar and formats their percentage text. One is a coroutine that
 * holds a background load back until its bar is full; the other is a plain per-frame step whose
 * caller does the loading. Both advance the slider first and then build the label from its new
 * value.
 */
#include "game/flow/LoadingBar.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/NumberText.h"

#include <fmt/format.h>

#include <cmath>

namespace game {

// Halves round away from zero: 0.125 × 100 = 12.5 gives 13.
long long rounded_percent(float bar_value, float scale) { return std::llround(bar_value * scale); }

std::string progress_label(float bar_value) { return fmt::format("<size=35>{}%</size>", rounded_percent(bar_value)); }

engine::Routine progress_bar_load(const engine::Ref<engine::Slider>& bar, const engine::Ref<engine::Text>& label,
                                  std::string scene, float fill_per_second, std::function<void()> each_frame) {
    co_await engine::next_frame();
    const auto load = engine::Engine::current().load_scene_async(scene);
    // Set before the first wait of the loop, so the scene cannot switch while the bar is still
    // filling.
    load->allow_scene_activation = false;
    engine::Log::info("Pro :" + engine::number_text(load->progress()));
    while (!load->is_done()) {
        const float step = static_cast<float>(engine::Time::delta_time()) * fill_per_second;
        bar->set_value(bar->get_value() + step);
        label->set_text(progress_label(bar->get_value()));
        if (each_frame) each_frame();
        // The exact comparison relies on the slider stopping at a maximum of 1; a larger maximum
        // would let the value step past 1 and the scene would stay held.
        if (load->progress() >= 0.9f && bar->get_value() == 1.0f) load->allow_scene_activation = true;
        co_await engine::next_frame();
    }
}

bool timed_bar_frame(bool& loadcheck, const engine::Ref<engine::Slider>& bar, const engine::Ref<engine::Text>& label,
                     float label_scale) {
    if (loadcheck) {
        bar->set_value(bar->get_value() + static_cast<float>(engine::Time::delta_time()) * 0.1f);
        label->set_text(fmt::format("{}%", rounded_percent(bar->get_value(), label_scale)));
    }
    // Tested outside the loadcheck branch, so a bar that stays full returns true on each further
    // call.
    if (bar->get_value() >= 1.0f) {
        loadcheck = false;
        return true;
    }
    return false;
}

}  // namespace game
