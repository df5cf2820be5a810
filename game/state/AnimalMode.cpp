/*
 * Answers which mission is chosen from flags in the save store, and holds a one-shot screen
 * request in memory only.
 */
#include "game/state/AnimalMode.h"

#include "engine/core/ClassState.h"
#include "engine/store/StoreSystem.h"

#include <utility>

namespace game {

std::optional<AnimalMode> active_mode() {
    // Table order decides: with both MLion and MCow at 1, Lion is returned.
    for (const auto& m : kModes)
        if (engine::save_store().get_int(m.flag) == 1) return m.mode;
    return std::nullopt;
}

bool herd_mode_chosen() { return engine::save_store().get_int(keys::MHerd) == 1; }

namespace {
bool herd_level_screen_requested = false;
}  // namespace
AT_CLASS_STATE_RESET(HerdLevelScreenRequest) { herd_level_screen_requested = false; }

void request_herd_level_screen() { herd_level_screen_requested = true; }

bool take_herd_level_screen_request() { return std::exchange(herd_level_screen_requested, false); }

}  // namespace game
