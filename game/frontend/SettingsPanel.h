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

// A steering wheel for the thumb: pressing and dragging sideways holds "Horizontal" at the
// drag's offset from the middle (full lock at the edges); letting go centres it.
class SteeringWheel : public engine::Selectable {
public:
    std::string axis = "Horizontal";
    glm::vec4 rim_color{0.1f, 0.12f, 0.16f, 0.7f};
    glm::vec4 knob_color{1.0f, 0.85f, 0.3f, 0.95f};
    float steer() const { return steer_; }

    void draw(engine::UiDrawContext& ctx, const engine::UiBox& box) override;
    void drag(glm::vec2 point, const engine::UiBox& box) override;

protected:
    void press_ended() override;

private:
    float steer_ = 0.0f;
};

}  // namespace game
