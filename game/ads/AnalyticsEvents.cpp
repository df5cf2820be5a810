/*
 * Forwards events without testing the analytics switch, which is left to callers, and appends the
 * saved level number to names.
 */
#include "game/ads/AnalyticsEvents.h"

#include "engine/platform/Analytics.h"
#include "engine/store/StoreSystem.h"
#include "game/state/Keys.h"

namespace game {

void log_analytics_event(const std::string& name) { engine::Analytics::log_event(name); }

std::string with_level_number(const std::string& name) {
    return name + std::to_string(engine::save_store().get_int(keys::SelectedLevel));
}

}  // namespace game
