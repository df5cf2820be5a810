/*
 * Runs the level choice and its loading panel. start() brings the stored progress into range and
 * fills in the stars, and update() unlocks buttons and moves the bar. A level button raises
 * loadcheck, which lets the bar move, and starts a timer. Both the timer and a full bar lead to
 * next_scene(); from an empty bar the timer comes first, as the bar needs ten seconds.
 */
#include "game/heli/HeliLevelScreen.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/NumberText.h"
#include "game/flow/SceneNames.h"
#include "game/state/AppRun.h"
#include "game/heli/HeliMission.h"
#include "engine/ui/Text.h"
#include "game/state/Keys.h"
#include "game/state/Stars.h"

#include <cmath>
#include <string>

namespace game {

std::string heli_loading_label(float bar_value) {
    // nearbyint keeps the default rounding mode: to nearest, ties to even.
    return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(bar_value) * 200.0))) + "%";
}

void HeliLevelScreen::start() {
    // The scene may be entered while time is stopped, and both the bar and the load timer need
    // scaled time to run.
    engine::Time::set_time_scale(1);
    auto& store = engine::save_store();
    engine::Log::info("Open Tanks1 Level: " + std::to_string(store.get_int(keys::Tank1)));
    // The store is corrected first and levelOpen read afterwards, so a stored 0 opens one level
    // and a 14 opens ten.
    if (store.get_int(keys::Tank1) <= 0) store.set_int(keys::Tank1, 1);
    if (store.get_int(keys::Tank1) >= kMaxOpenLevels) store.set_int(keys::Tank1, kMaxOpenLevels);
    levelOpen = store.get_int(keys::Tank1);
    // A button's "Stars" child (where the content has one) shows the rescue's best finish.
    for (int i = 0; i < levelsContent.length(); ++i) {
        engine::Node* row = levelsContent[i]->find_child("Stars");
        if (!row) continue;
        // Star records count levels from 1 while the buttons count from 0: button 0 shows level 1.
        const int best = best_stars(kHeliStars, i + 1);
        row->set_active(best > 0);
        if (auto* text = row->find<engine::Text>()) text->set_text(star_row_text(best));
    }
}

void HeliLevelScreen::update() {
    // Both limits matter, as progress may exceed the number of buttons. Buttons past levelOpen are
    // not touched, so they keep the state the scene gave them.
    for (int i = 0; i < levelOpen && i < levelsContent.length(); ++i) {
        engine::Node& button = *levelsContent[i];
        button.get<engine::Button>().interactable = true;
        button.child(0).set_active(false);
    }
    if (loadcheck) {
        engine::Slider& bar = *loadingslider;
        // A tenth per second of scaled time: after the 5 second delay the bar has gained 0.5.
        bar.set_value(bar.get_value() + static_cast<float>(engine::Time::delta_time()) * 0.1f);
        loadingtext->set_text(heli_loading_label(bar.get_value()));
        engine::Log::info("loadingslider = " + engine::number_text(bar.get_value()));
    }
    if (loadingslider->get_value() >= 1.0f) {
        loadcheck = false;
        next_scene();
    }
}

void HeliLevelScreen::on_level_button(int value) {
    click_sound();
    on_loading();
    // Setting the index after on_loading() is early enough, because the load waits for the timer
    // and HeliMission reads the index in the next scene.
    app_run().heli_level_index = value;
}

void HeliLevelScreen::on_loading() {
    loadcheck = true;
    loading->set_active(true);
    // The string matches the operation name registered below, so the two must change together.
    invoke("NextScene", kLoadDelay);
}

void HeliLevelScreen::next_scene() { engine::Engine::current().load_scene(scenes::GameplayHelicopter); }

void HeliLevelScreen::on_back() {
    click_sound();
    // Goes to the scene just before this one in the scene list, so the list's order matters here.
    engine::Engine::current().load_scene(current_build_index() - 1);
}

void HeliLevelScreen::click_sound() { node().get<engine::AudioSource>().play_one_shot(buttonSound); }

AT_REGISTER_AS(HeliLevelScreen, "helilevelseleion", s) {
    s.field("loading", &HeliLevelScreen::loading);
    s.field("buttonSound", &HeliLevelScreen::buttonSound);
    s.field("levelOpen", &HeliLevelScreen::levelOpen);
    s.field("levelsContent", &HeliLevelScreen::levelsContent);
    s.field("loadingslider", &HeliLevelScreen::loadingslider);
    s.field("loadcheck", &HeliLevelScreen::loadcheck);
    s.field("loadingtext", &HeliLevelScreen::loadingtext);
    s.op("OnBtnLevels", &HeliLevelScreen::on_level_button);
    s.op("OnLoading", &HeliLevelScreen::on_loading);
    s.op("NextScene", &HeliLevelScreen::next_scene);
    s.op("OnBtnBack", &HeliLevelScreen::on_back);
}

}  // namespace game
