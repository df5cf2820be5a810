/*
 * Holds the shared ad and analytics switches, forwards bare analytics events, and builds names
 * from the level number in the save store.
 */
#include "game/ads/Vex_AdIDs.h"

#include "engine/core/ClassState.h"
#include "engine/platform/Analytics.h"
#include "engine/store/StoreSystem.h"
#include "game/state/Keys.h"

namespace game {

bool Vex_AdIDs::Check_Analytics = false;
bool Vex_AdIDs::Check_Banner = true;
bool Vex_AdIDs::Check_FullScreen = true;
// Repeats the initial values above; change both together.
AT_CLASS_STATE_RESET(Vex_AdIDs) {
    Vex_AdIDs::Check_Analytics = false;
    Vex_AdIDs::Check_Banner = true;
    Vex_AdIDs::Check_FullScreen = true;
}

void LogAnalyticsEvent(const std::string& name) { engine::Analytics::log_event(name); }

std::string with_level_number(const std::string& name) {
    return name + std::to_string(engine::save_store().get_int(keys::SelectedLevel));
}

}  // namespace game
