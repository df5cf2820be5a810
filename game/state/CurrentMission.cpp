/*
 * Combines the first active campaign flag with that campaign's stored level; the herd flag is
 * consulted only when no campaign is active.
 */
#include "game/state/CurrentMission.h"

#include "engine/store/StoreSystem.h"

namespace game {

CurrentMission CurrentMission::read() {
    const auto mode = active_mode();
    if (!mode) {
        CurrentMission none;
        none.herd = herd_mode_chosen();
        return none;
    }
    return of(*mode);
}

CurrentMission CurrentMission::of(AnimalMode mode) {
    return {mode, engine::save_store().get_int(keys_of(mode).level)};
}

}  // namespace game
