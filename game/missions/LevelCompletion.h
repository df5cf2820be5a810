#pragma once
// A finished truck level: every completion point of the game (the truck's finish zone and the
// two completion zones the animal walks into) records it through complete_level, which is
// the one place that opens the next level and awards the level's stars.
//
// Opening the next level: the campaign's unlocked count becomes its chosen level + 1, but never
// goes down (replaying an early level keeps what was already open). A completion point with
// an upper bound for the campaign writes nothing for a level above it.
#include "game/missions/GameplayFlow.h"
#include "game/state/CurrentMission.h"

namespace game {

class MissionCountdown;

// Where a level was completed; each point has its own unlock bounds per campaign.
enum class CompletionPoint {
    TruckFinish,     // the truck reaches the finish ("playerscript"): the dog's level 5 opens nothing
    DeliveryZone,    // "detectanimal": no bound
    CompletionZone,  // "levecomletee": horse up to level 5, the other campaigns up to level 4
};

// Records that `campaign`'s level of the flow's mission was completed at `point`: opens the
// next level within the point's bound, awards the stars for the time left on the scene's
// mission clock and keeps them on the flow for the level-complete panel. Returns the stars.
int complete_level(GameplayFlow& flow, AnimalMode campaign, CompletionPoint point);

// The highest level of `campaign` whose completion at `point` opens the next one; none: every level.
std::optional<int> unlock_bound(AnimalMode campaign, CompletionPoint point);

}  // namespace game
