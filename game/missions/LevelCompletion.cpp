#include "game/missions/LevelCompletion.h"

#include "engine/store/StoreSystem.h"
#include "game/missions/LevelStars.h"

#include <algorithm>

namespace game {
namespace {

void unlock_next_level(const ModeKeys& mode, int level, std::optional<int> bound) {
    if (bound && level > *bound) return;
    auto& store = engine::save_store();
    store.set_int(mode.unlocked, std::max(store.get_int(mode.unlocked), level + 1));
}

}  // namespace

std::optional<int> unlock_bound(AnimalMode campaign, CompletionPoint point) {
    switch (point) {
        case CompletionPoint::TruckFinish:
            if (campaign == AnimalMode::Dog) return kLevelsPerCampaign - 1;
            return std::nullopt;
        case CompletionPoint::DeliveryZone: return std::nullopt;
        case CompletionPoint::CompletionZone:
            return campaign == AnimalMode::Horse ? kLevelsPerCampaign : kLevelsPerCampaign - 1;
    }
    return std::nullopt;
}

int complete_level(GameplayFlow& flow, AnimalMode campaign, CompletionPoint point) {
    const int level = flow.mission().level_of(campaign);
    unlock_next_level(keys_of(campaign), level, unlock_bound(campaign, point));
    const StarAward award = award_level_stars(campaign, level, flow.level_time());
    flow.set_level_result(award);
    // What a finished level earns besides its unlock and stars is added here, so that every
    // completion point pays the same way.
    return award.stars;
}

}  // namespace game
