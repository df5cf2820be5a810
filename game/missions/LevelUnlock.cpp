/*
 * Raises a campaign's unlocked count in the save store and reads its flag.
 */
#include "game/missions/LevelUnlock.h"

#include "engine/store/StoreSystem.h"

#include <algorithm>

namespace game {

void unlock_next_level(const ModeKeys& mode, std::optional<int> bound) {
    auto& store = engine::save_store();
    const int level = store.get_int(mode.level);
    if (bound && level > *bound) return;
    // Finishing level 2 with 4 stored keeps 4; finishing level 4 stores 5.
    store.set_int(mode.unlocked, std::max(store.get_int(mode.unlocked), level + 1));
}

bool mode_flag_set(const ModeKeys& mode) { return engine::save_store().get_int(mode.flag) == 1; }

}  // namespace game
