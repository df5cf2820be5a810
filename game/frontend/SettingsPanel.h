#pragma once
// The settings panel (prefab UiSettingsPanel), opened from the main menu and from the pause
// panel: sound and music volume, graphics quality, steering control and camera. Every change
// is stored and applied at once. Also the truck HUD's steering choice and its wheel control.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/state/Settings.h"

namespace engine {
class Engine;
}

namespace game {

// Puts the settings into force: audio levels, and the renderer's quality when there is one.
void apply_settings(engine::Engine& engine, const Settings& settings);
// At the start of a run: reads the stored settings (graphics default: what the machine draws
// smoothly), makes them current and applies them.
void load_and_apply_settings(engine::Engine& engine, int default_quality);

// One row of choice buttons: the chosen one bright, the others dim.
struct ChoiceRow {
    engine::Array<engine::Ref<engine::Button>> buttons;
    void show(int chosen) const;
};

class SettingsPanel : public engine::Behaviour {
public:
    engine::Ref<engine::Node> panel;  // the panel itself (shown by open, hidden by close)
    engine::Ref<engine::Slider> sound;
    engine::Ref<engine::Slider> music;
    engine::Ref<engine::Text> sound_value;
    engine::Ref<engine::Text> music_value;
    engine::Array<engine::Ref<engine::Button>> quality;   // low, medium, high
    engine::Ref<engine::Text> quality_note;               // what the chosen level trades
    engine::Array<engine::Ref<engine::Button>> steering;  // buttons, wheel
    engine::Array<engine::Ref<engine::Button>> camera;    // chase, high, cab
    engine::Ref<engine::Button> close_button;

    void start() override;
    void open();
    void close();
    void set_quality(int level);
    void set_steering(int choice);
    void set_camera(int view);

private:
    void change(const Settings& s);
    void show(const Settings& s);
    bool wired_ = false;
};

// On the truck's driving controls: shows the steering buttons or the wheel, as chosen.
class SteeringChoice : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> buttons;
    engine::Ref<engine::Node> wheel;
    void start() override { refresh(); }
    void update() override { refresh(); }

private:
    void refresh();
    int shown_ = -1;
};

// A round steering wheel for the thumb: grab it anywhere and turn it round its centre; the
// turn (clockwise steers right, `lock_degrees` is full lock) holds "Horizontal" while held.
// Let go, it springs back to the centre within `return_seconds`.
class SteeringWheel : public engine::Selectable {
public:
    std::string axis = "Horizontal";
    float lock_degrees = 135.0f;
    float return_seconds = 0.3f;  // from full lock back to straight ahead
    glm::vec4 rim_color{0.1f, 0.12f, 0.16f, 0.8f};
    glm::vec4 knob_color{1.0f, 0.85f, 0.3f, 0.95f};
    // The wheel's turn in degrees, clockwise positive, and the steering it gives (-1..1).
    float angle() const { return angle_; }
    float steer() const { return lock_degrees > 0.0f ? angle_ / lock_degrees : 0.0f; }

    void update() override;
    void on_disable() override;
    void draw(engine::UiDrawContext& ctx, const engine::UiBox& box) override;
    void drag(glm::vec2 point, const engine::UiBox& box) override;

protected:
    void pressed_event() override;
    void press_ended() override;

private:
    void hold();
    float angle_ = 0.0f;
    bool grabbed_ = false;    // the pointer's direction is known since the press
    float grab_angle_ = 0.0f;  // the pointer's direction at the last drag, degrees clockwise from up
};

}  // namespace game
