#include "game/missions/LevelCompletion.h"

#include "engine/store/StoreSystem.h"
#include "game/missions/LevelStars.h"
#include "game/state/Earnings.h"
#include "game/state/Stars.h"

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
    // Only the campaign's own levels keep a best; none kept yet is the level's first finish.
    const bool first_finish = level >= 1 && level <= kLevelsPerCampaign && best_stars(campaign, level) == 0;
    const StarAward award = award_level_stars(campaign, level, flow.level_time());
    flow.set_level_result(award);
    // Every completion point pays the same way: for the stars, and a bonus the first time.
    pay_for_level(award.stars, first_finish);
    return award.stars;
}

}  // namespace game
