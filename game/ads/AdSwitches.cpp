/*
 * Keeps the shared on and off state for analytics, banners and interstitials, and provides the
 * event call and level-numbered names.
 */
#include "game/ads/AdSwitches.h"

#include "engine/core/ClassState.h"
#include "engine/platform/Analytics.h"
#include "engine/store/StoreSystem.h"
#include "game/state/Keys.h"

namespace game {

bool AdSwitches::analytics = false;
bool AdSwitches::banner = true;
bool AdSwitches::full_screen = true;
// Must match the definitions above, so that a reset restores the same state as a fresh start.
AT_CLASS_STATE_RESET(AdSwitches) {
    AdSwitches::analytics = false;
    AdSwitches::banner = true;
    AdSwitches::full_screen = true;
}

void log_analytics_event(const std::string& name) { engine::Analytics::log_event(name); }

std::string with_level_number(const std::string& name) {
    return name + std::to_string(engine::save_store().get_int(keys::SelectedLevel));
}

}  // namespace game
