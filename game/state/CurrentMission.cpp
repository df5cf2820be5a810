/*
 * Copies the mission keys into one value, so its users need no further store reads.
 */
#include "game/state/CurrentMission.h"

#include "engine/store/StoreSystem.h"

namespace game {

CurrentMission CurrentMission::read() {
    auto& store = engine::save_store();
    CurrentMission m;
    for (const ModeKeys& mode : kModes) {
        const auto i = static_cast<std::size_t>(mode.mode);
        m.flags[i] = store.get_int(mode.flag) == 1;
        m.levels[i] = store.get_int(mode.level);
        // The first set flag wins; later ones are still recorded in flags.
        if (m.flags[i] && !m.campaign) m.campaign = mode.mode;
    }
    if (m.campaign)
        m.level = m.level_of(*m.campaign);
    else
        m.herd = herd_mode_chosen();
    m.herd_level = store.get_int(keys::LeveNo);
    return m;
}

}  // namespace game
