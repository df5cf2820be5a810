/*
 * Switches on the node of the active campaign when the scene is created and serves the pause,
 * restart, home and next buttons. Pausing leaves the engine's time scale at 0, so _resume(), the
 * three buttons that load a scene and awake() all set it back to 1. Progress travels through the
 * save store: _Next() writes the campaign's level key and loads the scene again instead of
 * changing the running one.
 */
#include "game/missions/MoodManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/store/StoreSystem.h"
#include "game/ads/Vex_AdIDs.h"
#include "game/state/AnimalMode.h"

namespace game {
namespace {

// The analytics switch is tested here, so the button handlers can report without a check of their
// own.
void event_with_level(const char* name) {
    if (Vex_AdIDs::Check_Analytics) LogAnalyticsEvent(with_level_number(name));
}

}  // namespace

void MoodManager::awake() {
    engine::Time::set_time_scale(1);
    const auto mode = active_mode();
    if (!mode) return;  // no campaign chosen: the scene plays no mission
    switch (*mode) {
        case AnimalMode::Horse: _HorseMode->set_active(true); break;
        case AnimalMode::Lion: _LionMode->set_active(true); break;
        case AnimalMode::Sheep: _SheepMode->set_active(true); break;
        case AnimalMode::Cow: _CowMode->set_active(true); break;
        case AnimalMode::Deer: _DeerMode->set_active(true); break;
        case AnimalMode::Dog: _dogMode->set_active(true); break;
    }
}

void MoodManager::_pause() {
    event_with_level("GamePlay_Pause");
    engine::Time::set_time_scale(0);
    _pausepannel->set_active(true);
}

void MoodManager::_resume() {
    engine::Time::set_time_scale(1);
    _pausepannel->set_active(false);
}

void MoodManager::_restart() {
    event_with_level("Restart");
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene("Gameplay");
}

void MoodManager::_home() {
    event_with_level("home");
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene("MainMenu");
}

// A stored level of 4 becomes 5 and the gameplay scene reloads; at 5 the key stays as it is and
// the level selection opens; above 5 neither branch runs. With no active campaign only the event
// and the time scale reset happen.
void MoodManager::_Next() {
    event_with_level("next");
    engine::Time::set_time_scale(1);
    const auto mode = active_mode();
    if (!mode) return;
    const auto key = keys_of(*mode).level;
    auto& store = engine::save_store();
    const int level = store.get_int(key);
    if (level <= 4) {
        // Written before the load, so the new scene finds the advanced level in the store.
        store.set_int(key, level + 1);
        engine::Engine::current().load_scene("Gameplay");
    } else if (level == 5) {
        engine::Engine::current().load_scene("LevelSelection");
    }
}

// The strings are the names content binds to; a member can be renamed in C++ as long as its string
// stays.
AT_REGISTER(MoodManager, s) {
    s.field("_env", &MoodManager::_env);
    s.field("_HorseMode", &MoodManager::_HorseMode);
    s.field("_LionMode", &MoodManager::_LionMode);
    s.field("_SheepMode", &MoodManager::_SheepMode);
    s.field("_CowMode", &MoodManager::_CowMode);
    s.field("_DeerMode", &MoodManager::_DeerMode);
    s.field("_dogMode", &MoodManager::_dogMode);
    s.field("_pausepannel", &MoodManager::_pausepannel);
    s.field("levelcomplete", &MoodManager::levelcomplete);
    s.field("levelfaild", &MoodManager::levelfaild);
    s.op("_pause", &MoodManager::_pause);
    s.op("_resume", &MoodManager::_resume);
    s.op("_restart", &MoodManager::_restart);
    s.op("_home", &MoodManager::_home);
    s.op("_Next", &MoodManager::_Next);
}

}  // namespace game
