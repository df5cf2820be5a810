#include "game/frontend/SettingsPanel.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#if AT_FRONTEND_HAS_RENDER
#include "engine/render/Renderer.h"
#endif
#include "engine/ui/Image.h"
#include "game/state/Registration.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {
namespace {

constexpr glm::vec4 kChosen{1.0f, 0.78f, 0.22f, 1.0f};
constexpr glm::vec4 kNotChosen{0.22f, 0.27f, 0.36f, 1.0f};

#if AT_FRONTEND_HAS_RENDER
engine::RenderQuality quality_of(int level) { return static_cast<engine::RenderQuality>(std::clamp(level, 0, 2)); }
#endif

// What a quality level trades, in the player's words.
std::string quality_text([[maybe_unused]] int level) {
#if !AT_FRONTEND_HAS_RENDER
    return "";
#else
    const engine::RenderSettings r = engine::Renderer::settings_for(quality_of(level));
    const std::string shadows = r.shadow_map_size <= 0 ? "no shadows"
                                : r.shadow_map_size >= 1024 ? "sharp shadows"
                                                           : "soft shadows";
    return fmt::format("{}, {}% view distance, {}% resolution", shadows,
                       static_cast<int>(std::lround(r.draw_distance_scale * 100)),
                       static_cast<int>(std::lround(r.resolution_scale * 100)));
#endif
}

}  // namespace

void apply_settings([[maybe_unused]] engine::Engine& engine, const Settings& s) {
    engine::AudioListener::set_channel_volumes(static_cast<float>(s.sound_volume) / 100.0f,
                                               static_cast<float>(s.music_volume) / 100.0f);
#if AT_FRONTEND_HAS_RENDER
    if (auto* renderer = engine.find_system<engine::Renderer>()) renderer->set_quality(quality_of(s.graphics_quality));
#endif
}

void load_and_apply_settings(engine::Engine& engine, int default_quality) {
    const Settings s = load_settings(default_quality);
    set_current_settings(s);
    apply_settings(engine, s);
    static constexpr const char* kQuality[] = {"low", "medium", "high"};
    static constexpr const char* kCamera[] = {"chase", "high", "cab"};
    engine::Log::infof("settings: sound {}%, music {}%, graphics {}, steering {}, camera {}", s.sound_volume,
                       s.music_volume, kQuality[s.graphics_quality],
                       s.steering == SteeringControl::Wheel ? "wheel" : "buttons", kCamera[static_cast<int>(s.camera)]);
}

void ChoiceRow::show(int chosen) const {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (auto* image = buttons[i]->node().find<engine::Image>())
            image->set_color(static_cast<int>(i) == chosen ? kChosen : kNotChosen);
}

// --- SettingsPanel ------------------------------------------------------------------------------

void SettingsPanel::start() {
    if (wired_) return;
    wired_ = true;
    sound->add_on_value_changed([this](float v) {
        Settings s = current_settings();
        s.sound_volume = static_cast<int>(std::lround(v * 100));
        change(s);
    });
    music->add_on_value_changed([this](float v) {
        Settings s = current_settings();
        s.music_volume = static_cast<int>(std::lround(v * 100));
        change(s);
    });
    for (std::size_t i = 0; i < quality.size(); ++i)
        quality[i]->add_on_click([this, i] { set_quality(static_cast<int>(i)); });
    for (std::size_t i = 0; i < steering.size(); ++i)
        steering[i]->add_on_click([this, i] { set_steering(static_cast<int>(i)); });
    for (std::size_t i = 0; i < camera.size(); ++i)
        camera[i]->add_on_click([this, i] { set_camera(static_cast<int>(i)); });
    close_button->add_on_click([this] { close(); });
    show(current_settings());
}

void SettingsPanel::open() {
    start();  // wired even when opened before its own start-up
    show(current_settings());
    panel->set_active(true);
}

void SettingsPanel::close() { panel->set_active(false); }

void SettingsPanel::set_quality(int level) {
    Settings s = current_settings();
    s.graphics_quality = std::clamp(level, 0, 2);
    change(s);
}

void SettingsPanel::set_steering(int choice) {
    Settings s = current_settings();
    s.steering = choice == 1 ? SteeringControl::Wheel : SteeringControl::Buttons;
    change(s);
}

void SettingsPanel::set_camera(int view) {
    Settings s = current_settings();
    s.camera = static_cast<CameraView>(std::clamp(view, 0, kCameraViews - 1));
    change(s);
}

void SettingsPanel::change(const Settings& s) {
    set_current_settings(s);
    save_settings(s);
    apply_settings(engine::Engine::current(), s);
    show(s);
}

void SettingsPanel::show(const Settings& s) {
    sound->set_value(static_cast<float>(s.sound_volume) / 100.0f, false);
    music->set_value(static_cast<float>(s.music_volume) / 100.0f, false);
    sound_value->set_text(std::to_string(s.sound_volume) + "%");
    music_value->set_text(std::to_string(s.music_volume) + "%");
    ChoiceRow{quality}.show(s.graphics_quality);
    quality_note->set_text(quality_text(s.graphics_quality));
    ChoiceRow{steering}.show(static_cast<int>(s.steering));
    ChoiceRow{camera}.show(static_cast<int>(s.camera));
}

// --- SteeringChoice -----------------------------------------------------------------------------

void SteeringChoice::refresh() {
    const int wanted = static_cast<int>(current_settings().steering);
    if (wanted == shown_) return;
    shown_ = wanted;
    const bool use_wheel = current_settings().steering == SteeringControl::Wheel;
    for (auto& b : buttons) b->set_active(!use_wheel);
    wheel->set_active(use_wheel);
}

// --- SteeringWheel ------------------------------------------------------------------------------

void SteeringWheel::draw(engine::UiDrawContext& ctx, const engine::UiBox& box) {
    const glm::vec4 t = tint();
    ctx.fill(box, rim_color * t);
    // A centre mark, and the knob where the thumb holds it.
    const glm::vec2 size = box.size();
    const float mid = (box.min.x + box.max.x) * 0.5f;
    ctx.fill({{mid - 2.0f, box.min.y + size.y * 0.1f}, {mid + 2.0f, box.max.y - size.y * 0.3f}},
             glm::vec4(1.0f, 1.0f, 1.0f, 0.35f));
    // The knob keeps clear of the label along the top.
    const float knob = std::min(size.x * 0.22f, size.y * 0.6f);
    const float x = mid + steer_ * (size.x - knob) * 0.5f;
    ctx.fill({{x - knob * 0.5f, box.min.y + size.y * 0.1f}, {x + knob * 0.5f, box.max.y - size.y * 0.3f}},
             knob_color * t);
}

void SteeringWheel::drag(glm::vec2 point, const engine::UiBox& box) {
    if (!can_interact()) return;
    const float half = box.size().x * 0.5f;
    if (half <= 0.0f) return;
    // Full lock a little before the edge, so the thumb need not find the rim.
    steer_ = std::clamp((point.x - (box.min.x + half)) / (half * 0.8f), -1.0f, 1.0f);
    if (engine::Input* in = engine::Input::current()) in->hold_axis(this, axis, steer_);
}

void SteeringWheel::press_ended() {
    steer_ = 0.0f;
    if (engine::Input* in = engine::Input::current()) in->release_axis(this);
}

AT_REGISTER_AS(SettingsPanel, "SettingsPanel", s) {
    s.field("panel", &SettingsPanel::panel);
    s.field("sound", &SettingsPanel::sound);
    s.field("music", &SettingsPanel::music);
    s.field("sound_value", &SettingsPanel::sound_value);
    s.field("music_value", &SettingsPanel::music_value);
    s.field("quality", &SettingsPanel::quality);
    s.field("quality_note", &SettingsPanel::quality_note);
    s.field("steering", &SettingsPanel::steering);
    s.field("camera", &SettingsPanel::camera);
    s.field("close_button", &SettingsPanel::close_button);
    s.op("open", &SettingsPanel::open);
    s.op("close", &SettingsPanel::close);
    s.op("set_quality", &SettingsPanel::set_quality);
    s.op("set_steering", &SettingsPanel::set_steering);
    s.op("set_camera", &SettingsPanel::set_camera);
}

AT_REGISTER_AS(SteeringChoice, "SteeringChoice", s) {
    s.field("buttons", &SteeringChoice::buttons);
    s.field("wheel", &SteeringChoice::wheel);
}

AT_REGISTER_AS(SteeringWheel, "SteeringWheel", s) {
    s.field("axis", &SteeringWheel::axis);
    s.field("interactable", &SteeringWheel::interactable);
    s.field("rim_color", &SteeringWheel::rim_color);
    s.field("knob_color", &SteeringWheel::knob_color);
}

}  // namespace game
