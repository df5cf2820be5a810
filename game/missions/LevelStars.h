#pragma once
// Stars at the end of a truck level: the completion points call award_level_stars, which
// rates the time left on the mission clock, keeps the level's best in the save store and
// remembers the result for the level-complete panel. LevelCompleteStars shows it there.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/state/AnimalMode.h"

namespace game {

class MissionCountdown;

// Rates the finish of the campaign's chosen level by the time left on `countdown` (the
// scene's mission clock when none is given). Returns the stars earned.
int award_level_stars(AnimalMode mode, const MissionCountdown* countdown = nullptr);

// On the level-complete panel: when the panel comes up, shows the stars of the finish on its
// own text and, on `note`, the time left and the level's best.
class LevelCompleteStars : public engine::Behaviour {
public:
    engine::Ref<engine::Text> note;
    engine::Ref<engine::Text> earned;  // optional: the money the finish paid, "+$300"
    void on_enable() override;
};

// On a complete panel's text: the money the finish paid, when the panel comes up.
class LevelPayText : public engine::Behaviour {
public:
    void on_enable() override;
};

}  // namespace game
