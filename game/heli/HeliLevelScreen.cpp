/*
 * Runs the level choice and the timed hand-over to the flying scene. The stored progress is
 * brought into range once in start and copied into levelOpen, which update then reads every frame
 * to unlock buttons. A press sets loadcheck and schedules NextScene, while update moves the bar
 * and can itself call NextScene once the bar is full. The chosen level reaches the next scene
 * through the shared GlobalScripts index.
 */
#include "game/heli/HeliLevelScreen.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/NumberText.h"
#include "game/flow/SceneNames.h"
#include "game/heli/GlobalScripts.h"
#include "game/heli/HeliMission.h"
#include "game/state/Keys.h"

#include <cmath>
#include <string>

namespace game {

// The factor is 200 because the scheduled load comes when the bar is half full: 0.25 gives "50%"
// and 0.5 gives "100%".
std::string heli_loading_label(float bar_value) {
    // nearbyint keeps the default rounding mode: to nearest, ties to even.
    return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(bar_value) * 200.0))) + "%";
}

void helilevelseleion::start() {
    // A mission can leave the time scale at 0, and with it the bar and the delayed load would
    // stand still.
    engine::Time::set_time_scale(1);
    auto& store = engine::save_store();
    engine::Log::info("Open Tanks1 Level: " + std::to_string(store.get_int(keys::Tank1)));
    // A stored 0 becomes 1 and 14 becomes 10. The store itself is rewritten, so other readers of
    // Tank1 see the corrected number too.
    if (store.get_int(keys::Tank1) <= 0) store.set_int(keys::Tank1, 1);
    if (store.get_int(keys::Tank1) >= kMaxOpenLevels) store.set_int(keys::Tank1, kMaxOpenLevels);
    levelOpen = store.get_int(keys::Tank1);
}

void helilevelseleion::update() {
    // Both limits are needed, since the progress number and the number of buttons in the scene are
    // set independently.
    for (int i = 0; i < levelOpen && i < levelsContent.length(); ++i) {
        engine::Node& button = *levelsContent[i];
        button.get<engine::Button>().interactable = true;
        button.child(0).set_active(false);
    }
    if (loadcheck) {
        engine::Slider& bar = *loadingslider;
        bar.set_value(bar.get_value() + static_cast<float>(engine::Time::delta_time()) * 0.1f);
        loadingtext->set_text(heli_loading_label(bar.get_value()));
        engine::Log::info("loadingslider = " + engine::number_text(bar.get_value()));
    }
    // At 0.1 per second a bar starting from 0 needs 10 seconds to fill, so the call scheduled at 5
    // seconds comes first.
    if (loadingslider->get_value() >= 1.0f) {
        loadcheck = false;
        NextScene();
    }
}

void helilevelseleion::OnBtnLevels(int value) {
    click_sound();
    OnLoading();
    // Writing the index after OnLoading is early enough, because the scheduled NextScene runs
    // after the delay.
    GlobalScripts::CurrLevelIndex = value;
}

void helilevelseleion::OnLoading() {
    loadcheck = true;
    loading->set_active(true);
    invoke("NextScene", kLoadDelay);
}

void helilevelseleion::NextScene() { engine::Engine::current().load_scene(scenes::GameplayHelicopter); }

void helilevelseleion::OnBtnBack() {
    click_sound();
    engine::Engine::current().load_scene(current_build_index() - 1);
}

void helilevelseleion::click_sound() { node().get<engine::AudioSource>().play_one_shot(buttonSound); }

AT_REGISTER(helilevelseleion, s) {
    s.field("loading", &helilevelseleion::loading);
    s.field("buttonSound", &helilevelseleion::buttonSound);
    s.field("levelOpen", &helilevelseleion::levelOpen);
    s.field("levelsContent", &helilevelseleion::levelsContent);
    s.field("loadingslider", &helilevelseleion::loadingslider);
    s.field("loadcheck", &helilevelseleion::loadcheck);
    s.field("loadingtext", &helilevelseleion::loadingtext);
    s.op("OnBtnLevels", &helilevelseleion::OnBtnLevels);
    s.op("OnLoading", &helilevelseleion::OnLoading);
    s.op("NextScene", &helilevelseleion::NextScene);
    s.op("OnBtnBack", &helilevelseleion::OnBtnBack);
}

}  // namespace game
