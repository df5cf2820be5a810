#pragma once
// Stars at the end of a truck level: complete_level calls award_level_stars, which rates the
// time left on the mission clock against the level's time and keeps the level's best in the
// save store; the Gameplay flow keeps the result, and LevelCompleteStars shows it on the
// level-complete panel.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/missions/GameplayFlow.h"
#include "game/state/AnimalMode.h"
#include "game/state/Stars.h"

namespace game {

class MissionCountdown;

// Rates the finish of the campaign's `level` by the time left on `countdown` (the scene's
// mission clock when none is given) out of `level_seconds`, and keeps the best.
StarAward award_level_stars(AnimalMode mode, int level, double level_seconds,
                            const MissionCountdown* countdown = nullptr);

// On the level-complete panel: when the panel comes up, shows the stars of the finish on its
// own text and, on `note`, the time left and the level's best.
class LevelCompleteStars : public engine::Behaviour {
public:
    engine::Ref<engine::Text> note;
    engine::Ref<GameplayFlow> flow;  // whose level result it shows
    engine::Ref<engine::Text> earned;  // optional: the money the finish paid, "+$300"
    void on_enable() override;
};

// On a complete panel's text: the money the finish paid, when the panel comes up.
class LevelPayText : public engine::Behaviour {
public:
    void on_enable() override;
};

}  // namespace game
