/*
 * Holds the process-wide ad and analytics switches, forwards named events and appends the saved
 * level number to names.
 */
#include "game/ads/AdIds.h"

#include "engine/core/ClassState.h"
#include "engine/platform/Analytics.h"
#include "engine/store/StoreSystem.h"
#include "game/state/Keys.h"

namespace game {

bool AdIds::Check_Analytics = false;
bool AdIds::Check_Banner = true;
bool AdIds::Check_FullScreen = true;
// Repeats the initial values above, so keep both lists equal or a reset will differ from a fresh
// start.
AT_CLASS_STATE_RESET(AdIds) {
    AdIds::Check_Analytics = false;
    AdIds::Check_Banner = true;
    AdIds::Check_FullScreen = true;
}

void LogAnalyticsEvent(const std::string& name) { engine::Analytics::log_event(name); }

std::string with_level_number(const std::string& name) {
    return name + std::to_string(engine::save_store().get_int(keys::SelectedLevel));
}

}  // namespace game
