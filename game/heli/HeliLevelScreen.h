#pragma once
// HeliLevelScreen: the helicopter campaign's level screen. At start-up it normalises the
// campaign's progress Tank1 into 1..10 and then, every frame, opens that many level buttons
// (interactable, lock child 0 hidden). A level button records its level in
// AppRun::heli_level_index and shows the timed loading panel; 5 seconds of scaled time
// later "Gameplayhelicopter" loads (the bar then stands half full and reads 100%).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

class HeliLevelScreen : public engine::Behaviour {
public:
    static constexpr int kMaxOpenLevels = 10;
    static constexpr double kLoadDelay = 5.0;  // seconds of scaled time from a level button to the load

    engine::Ref<engine::Node> loading;
    std::string buttonSound = "click";  // played once on the audio source of this node
    int levelOpen = 0;
    engine::Array<engine::Ref<engine::Node>> levelsContent;
    engine::Ref<engine::Slider> loadingslider;
    bool loadcheck = false;
    engine::Ref<engine::Text> loadingtext;

    void start() override;
    void update() override;

    void on_level_button(int value);
    void on_loading();
    void next_scene();
    void on_back();

private:
    void click_sound();
};

// The bar's label: value × 200 to the nearest whole number (ties to even), then "%".
std::string heli_loading_label(float bar_value);

}  // namespace game
