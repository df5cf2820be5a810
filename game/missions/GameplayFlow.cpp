/*
 * Brings up what the Gameplay scene plays and answers its panel buttons. The mission is read on
 * first use and kept, so awake(), next() and other scripts asking through mission_of() work from
 * one value. Button operations first log an analytics event, then act through the shared panel
 * functions or, for next(), by storing a level and loading a scene.
 */
#include "game/missions/GameplayFlow.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/store/StoreSystem.h"
#include "game/ads/AnalyticsEvents.h"
#include "game/state/AppRun.h"
#include "game/flow/SceneNames.h"
#include "game/missions/HandOver.h"
#include "game/state/Registration.h"

#include <algorithm>
#include <array>

namespace game {
namespace {

// The level number is worked into the event name only while analytics is on; otherwise the call
// does nothing.
void event_with_level(const char* name) {
    if (app_run().analytics_on) log_analytics_event(with_level_number(name));
}

// The mode object of each campaign, in AnimalMode order.
constexpr std::array<engine::Ref<engine::Node> GameplayFlow::*, 6> kModeObjects = {
    &GameplayFlow::_HorseMode, &GameplayFlow::_LionMode, &GameplayFlow::_SheepMode,
    &GameplayFlow::_CowMode,   &GameplayFlow::_DeerMode, &GameplayFlow::_dogMode,
};

}  // namespace

// The cache is filled inside a const method, which is why mission_ is mutable. A later write to
// the save store does not change it.
const CurrentMission& GameplayFlow::mission() const {
    if (!mission_) mission_ = CurrentMission::read();
    return *mission_;
}

void GameplayFlow::note_level_time(double seconds) { level_seconds_ = std::max(0.0, seconds); }

// Both results are references: the shared empty mission lives as long as the program, the other
// only as long as the flow that owns it.
const CurrentMission& mission_of(const engine::Ref<GameplayFlow>& flow) {
    static const CurrentMission none;
    const GameplayFlow* f = flow.try_get();
    return f ? f->mission() : none;
}

// The herd check and the campaign check are independent. A mode object that is not set is skipped
// silently.
void GameplayFlow::awake() {
    engine::Time::set_time_scale(1);
    const CurrentMission& m = mission();
    if (engine::Node* herd = herd_mode.try_get(); herd && m.herd) herd->set_active(true);
    if (!m.campaign) return;  // no campaign chosen: the scene plays no campaign
    // The campaign's enum value is the index into kModeObjects, so reordering either one alone
    // would bring up the wrong animal's object.
    if (engine::Node* mode = (this->*kModeObjects[static_cast<std::size_t>(*m.campaign)]).try_get())
        mode->set_active(true);
}

void GameplayFlow::pause() {
    event_with_level("GamePlay_Pause");
    panels::pause(*_pausepannel);
}

void GameplayFlow::resume() { panels::resume(*_pausepannel); }

void GameplayFlow::restart() {
    event_with_level("Restart");
    panels::restart();
}

void GameplayFlow::home() {
    event_with_level("home");
    panels::home();
}

// The next level of the campaign; after the last one its level screen.
void GameplayFlow::next() {
    event_with_level("next");
    engine::Time::set_time_scale(1);
    const CurrentMission& m = mission();
    if (!m.campaign) return;
    if (m.level < kLevelsPerCampaign) {
        // Stored before the load, so that the reloaded scene can start from it: finishing level 2
        // writes 3. The cached mission still says 2 here. A level above kLevelsPerCampaign matches
        // neither branch and loads nothing.
        engine::save_store().set_int(keys_of(*m.campaign).level, m.level + 1);
        engine::Engine::current().load_scene(scenes::Gameplay);
    } else if (m.level == kLevelsPerCampaign) {
        engine::Engine::current().load_scene(scenes::LevelSelection);
    }
}

// The quoted names are what content binds to and may differ from the members, as "_HerdMode" does
// for herd_mode. Renaming a member is free; renaming a string breaks the binding.
AT_REGISTER_AS(GameplayFlow, "MoodManager", s) {
    s.field("_env", &GameplayFlow::_env);
    s.field("_HorseMode", &GameplayFlow::_HorseMode);
    s.field("_LionMode", &GameplayFlow::_LionMode);
    s.field("_SheepMode", &GameplayFlow::_SheepMode);
    s.field("_CowMode", &GameplayFlow::_CowMode);
    s.field("_DeerMode", &GameplayFlow::_DeerMode);
    s.field("_dogMode", &GameplayFlow::_dogMode);
    s.field("_pausepannel", &GameplayFlow::_pausepannel);
    s.field("levelcomplete", &GameplayFlow::levelcomplete);
    s.field("levelfaild", &GameplayFlow::levelfaild);
    s.field("_HerdMode", &GameplayFlow::herd_mode);
    s.op("_pause", &GameplayFlow::pause);
    s.op("_resume", &GameplayFlow::resume);
    s.op("_restart", &GameplayFlow::restart);
    s.op("_home", &GameplayFlow::home);
    s.op("_Next", &GameplayFlow::next);
}

}  // namespace game
