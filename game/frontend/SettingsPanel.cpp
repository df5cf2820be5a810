/*
 * Turns the player's choices into stored and applied settings, and runs the on-screen steering.
 * Each handler in the panel copies the current settings, alters one field and hands the copy to
 * change(), which makes it current, saves it, applies it and redraws the controls. SteeringChoice
 * polls those same current settings, so a switch made in the panel reaches the driving controls
 * without a direct link. SteeringWheel turns pointer directions into an angle within lock_degrees
 * and holds an input axis with it until the wheel is both let go and centred.
 */
#include "game/frontend/SettingsPanel.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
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
// A level outside 0..2 goes to the nearest end before the cast, so 7 gives the same quality as 2.
engine::RenderQuality quality_of(int level) { return static_cast<engine::RenderQuality>(std::clamp(level, 0, 2)); }
#endif

// What a quality level trades, in the player's words.
std::string quality_text([[maybe_unused]] int level) {
#if !AT_FRONTEND_HAS_RENDER
    return "";
#else
    const engine::RenderSettings r = engine::Renderer::settings_for(quality_of(level));
    // A map size of 512 reads as soft, 1024 and up as sharp, and 0 or less as none.
    const std::string shadows = r.shadow_map_size <= 0 ? "no shadows"
                                : r.shadow_map_size >= 1024 ? "sharp shadows"
                                                           : "soft shadows";
    // The scales are fractions: 0.75 shows as 75%. Rounding matters because a plain cast would
    // show one less for a product just below a whole number.
    return fmt::format("{}, {}% view distance, {}% resolution", shadows,
                       static_cast<int>(std::lround(r.draw_distance_scale * 100)),
                       static_cast<int>(std::lround(r.resolution_scale * 100)));
#endif
}

}  // namespace

void apply_settings([[maybe_unused]] engine::Engine& engine, const Settings& s) {
    // Volumes are kept as whole percentages and passed on as fractions: 80 becomes 0.8.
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
    // The log line indexes both tables with the loaded values unclamped, so quality and camera
    // must be within 0..2 here. A new level or view needs its name added.
    static constexpr const char* kQuality[] = {"low", "medium", "high"};
    static constexpr const char* kCamera[] = {"chase", "high", "cab"};
    engine::Log::infof("settings: sound {}%, music {}%, graphics {}, steering {}, camera {}", s.sound_volume,
                       s.music_volume, kQuality[s.graphics_quality],
                       s.steering == SteeringControl::Wheel ? "wheel" : "buttons", kCamera[static_cast<int>(s.camera)]);
}

// An index outside the row leaves every button dim. Buttons without an Image are skipped.
void ChoiceRow::show(int chosen) const {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (auto* image = buttons[i]->node().find<engine::Image>())
            image->set_color(static_cast<int>(i) == chosen ? kChosen : kNotChosen);
}

// --- SettingsPanel ------------------------------------------------------------------------------

void SettingsPanel::start() {
    // open() also calls start(), so without this flag the listeners would be added twice and each
    // click handled twice.
    if (wired_) return;
    wired_ = true;
    // Starting from a copy of the current settings keeps the other fields as they are. A slider
    // value of 0.456 is stored as 46.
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
    // The index is captured by value, so each handler keeps the number of its own button.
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
    // start() shows the settings only on its first run, so a later opening has to refresh the
    // controls itself, before the panel appears.
    show(current_settings());
    panel->set_active(true);
}

void SettingsPanel::close() { panel->set_active(false); }

void SettingsPanel::set_quality(int level) {
    Settings s = current_settings();
    s.graphics_quality = std::clamp(level, 0, 2);
    change(s);
}

// Choice 1 is the wheel; any other number gives the buttons.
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

// The one path for every edit. The settings become current first, because the handlers and
// SteeringChoice read them from there; show() comes last and brings labels and highlights into
// line.
void SettingsPanel::change(const Settings& s) {
    set_current_settings(s);
    save_settings(s);
    apply_settings(engine::Engine::current(), s);
    show(s);
}

void SettingsPanel::show(const Settings& s) {
    // The sliders' callbacks run change(), which ends in this method, so a set_value that notified
    // them would start the round again. Both calls pass false as second argument.
    sound->set_value(static_cast<float>(s.sound_volume) / 100.0f, false);
    music->set_value(static_cast<float>(s.music_volume) / 100.0f, false);
    sound_value->set_text(std::to_string(s.sound_volume) + "%");
    music_value->set_text(std::to_string(s.music_volume) + "%");
    ChoiceRow{quality}.show(s.graphics_quality);
    quality_note->set_text(quality_text(s.graphics_quality));
    // The enum values serve as positions in the row, so the buttons must stand in the order of the
    // enum.
    ChoiceRow{steering}.show(static_cast<int>(s.steering));
    ChoiceRow{camera}.show(static_cast<int>(s.camera));
}

// --- SteeringChoice -----------------------------------------------------------------------------

void SteeringChoice::refresh() {
    const int wanted = static_cast<int>(current_settings().steering);
    // shown_ starts at -1, which matches no choice, so the first call sets the nodes. After that
    // they are touched only when the setting changes.
    if (wanted == shown_) return;
    shown_ = wanted;
    const bool use_wheel = current_settings().steering == SteeringControl::Wheel;
    for (auto& b : buttons) b->set_active(!use_wheel);
    wheel->set_active(use_wheel);
}

// --- SteeringWheel ------------------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;

// A point at `radius` from `centre`, `degrees` clockwise from straight up (y up).
glm::vec2 on_circle(glm::vec2 centre, float radius, float degrees) {
    // Sine for x and cosine for y put 0 degrees at the top: 90 degrees at radius 10 gives the
    // centre plus (10, 0).
    const float a = degrees * kPi / 180.0f;
    return centre + radius * glm::vec2(std::sin(a), std::cos(a));
}

void fill_square(engine::UiDrawContext& ctx, glm::vec2 at, float size, const glm::vec4& color) {
    ctx.fill({at - glm::vec2(size * 0.5f), at + glm::vec2(size * 0.5f)}, color);
}

// A ring between two radii, drawn as thin horizontal strips.
void fill_ring(engine::UiDrawContext& ctx, glm::vec2 centre, float outer, float inner, const glm::vec4& color) {
    // Strips are about 4 units high, and there are at least 8: an outer radius of 100 gives 50
    // rows of 4, a radius of 10 gives 8 rows of 2.5.
    const int rows = std::max(8, static_cast<int>(outer / 2.0f));
    const float h = 2.0f * outer / static_cast<float>(rows);
    for (int i = 0; i < rows; ++i) {
        const float y0 = centre.y - outer + h * static_cast<float>(i);
        // Half the width of a strip follows from the distance of its middle line to the centre:
        // with outer 100 and dy 60 it is 80. With inner 78 the hole takes about 49.8 of that on
        // each side.
        const float dy = std::abs(y0 + h * 0.5f - centre.y);
        const float out = std::sqrt(std::max(0.0f, outer * outer - dy * dy));
        const float in = dy < inner ? std::sqrt(inner * inner - dy * dy) : 0.0f;
        // Strips above and below the hole are one piece; the others are split to leave it open.
        if (in <= 0.0f) {
            ctx.fill({{centre.x - out, y0}, {centre.x + out, y0 + h}}, color);
        } else {
            ctx.fill({{centre.x - out, y0}, {centre.x - in, y0 + h}}, color);
            ctx.fill({{centre.x + in, y0}, {centre.x + out, y0 + h}}, color);
        }
    }
}

}  // namespace

void SteeringWheel::update() {
    // At exactly 0 there is nothing left to do, as hold() gave the axis up when the angle got
    // there or the press ended.
    if (pressed() || angle_ == 0.0f) return;
    // The speed is constant: 135 degrees in 0.3 seconds is 450 per second, so a half-turned wheel
    // needs half the time. Without a positive return_seconds the rate is so high that the wheel
    // centres practically at once.
    const float rate = return_seconds > 0.0f ? lock_degrees / return_seconds : 1e9f;
    const float step = rate * static_cast<float>(engine::Time::delta_time());
    // Landing on exactly 0 prevents swinging past the centre and satisfies the tests for 0. With a
    // step of 7.5, -20 becomes -12.5 and 5 becomes 0.
    angle_ = std::abs(angle_) <= step ? 0.0f : angle_ - std::copysign(step, angle_);
    hold();
}

void SteeringWheel::on_disable() {
    Selectable::on_disable();
    angle_ = 0.0f;
    grabbed_ = false;
    // Released directly, because hold() would keep the axis if pressed() were still true.
    if (engine::Input* in = engine::Input::current()) in->release_axis(this);
}

void SteeringWheel::hold() {
    engine::Input* in = engine::Input::current();
    if (!in) return;
    // A pressed wheel at the centre still holds the axis, with a steering of 0.
    if (angle_ == 0.0f && !pressed())
        in->release_axis(this);
    else
        in->hold_axis(this, axis, steer());
}

void SteeringWheel::draw(engine::UiDrawContext& ctx, const engine::UiBox& box) {
    const glm::vec4 t = tint();
    const glm::vec2 centre = (box.min + box.max) * 0.5f;
    const float r = std::min(box.size().x, box.size().y) * 0.5f;
    if (r <= 0.0f) return;
    const glm::vec4 rim = rim_color * t;
    // The ring spans 0.78 to 1 of the radius, so the marker drawn below at 0.89 sits in its
    // middle.
    fill_ring(ctx, centre, r, r * 0.78f, rim);
    // Three spokes (left, right, down) and the hub turn with the wheel.
    const float dot = r * 0.11f;
    // Squares 0.8 of their size apart overlap into a line. The last one is centred at 0.728 of the
    // radius and just reaches the ring.
    for (float spoke : {90.0f, -90.0f, 180.0f})
        for (float d = r * 0.2f; d < r * 0.8f; d += dot * 0.8f) fill_square(ctx, on_circle(centre, d, angle_ + spoke), dot, rim);
    fill_square(ctx, centre, r * 0.32f, rim);
    // The marker at the top of the rim shows how far it is turned.
    fill_square(ctx, on_circle(centre, r * 0.89f, angle_), r * 0.24f, knob_color * t);
}

void SteeringWheel::drag(glm::vec2 point, const engine::UiBox& box) {
    if (!can_interact()) return;
    const glm::vec2 d = point - (box.min + box.max) * 0.5f;
    const float r = std::min(box.size().x, box.size().y) * 0.5f;
    // Near the hub the pointer's direction means little: the wheel keeps its turn.
    if (r <= 0.0f || glm::length(d) < r * 0.15f) return;
    // With x before y the angle is 0 at the top and grows clockwise, as in on_circle: (10, 0)
    // gives 90.
    const float pointing = std::atan2(d.x, d.y) * 180.0f / kPi;
    // The first drag after a press only records the direction, so the wheel does not jump to the
    // finger. Later ones add the difference: from 170 to -170 is -340, which becomes a turn of 20.
    if (grabbed_) {
        // The turn since the last drag, the short way round, so the wheel can pass the bottom.
        const float turn = std::remainder(pointing - grab_angle_, 360.0f);
        // Turning beyond the lock is not stored up, so the wheel answers as soon as the pointer
        // turns back.
        angle_ = std::clamp(angle_ + turn, -lock_degrees, lock_degrees);
    }
    grabbed_ = true;
    grab_angle_ = pointing;
    hold();
}

void SteeringWheel::pressed_event() {
    grabbed_ = false;
    hold();  // catching the wheel as it springs back holds it there
}

// If the wheel is still turned, the axis stays held and update() eases it back to the centre.
void SteeringWheel::press_ended() {
    grabbed_ = false;
    hold();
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

// The angle and grab state are not registered, being run-time state; interactable is inherited.
AT_REGISTER_AS(SteeringWheel, "SteeringWheel", s) {
    s.field("axis", &SteeringWheel::axis);
    s.field("interactable", &SteeringWheel::interactable);
    s.field("lock_degrees", &SteeringWheel::lock_degrees);
    s.field("return_seconds", &SteeringWheel::return_seconds);
    s.field("rim_color", &SteeringWheel::rim_color);
    s.field("knob_color", &SteeringWheel::knob_color);
}

}  // namespace game
