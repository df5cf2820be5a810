#pragma once
// The controller of the "Gameplay" scene ("MoodManager"): the owner of what the scene plays. It
// reads the current mission once, when the scene's scripts are created, and gives it to every
// script that holds a reference to it (content field "mission"); it brings up the one
// campaign object the mode flags name (or, with "MHerd" set, the herd mission's object), and
// owns the panel operations of a truck mission (pause, resume, restart, home, next). It also
// keeps the level's time and, once finished, its stars.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/state/CurrentMission.h"
#include "game/state/Stars.h"

#include <optional>

namespace game {

class GameplayFlow : public engine::Behaviour {
public:
    engine::Ref<engine::Node> _env;
    engine::Ref<engine::Node> _HorseMode;
    engine::Ref<engine::Node> _LionMode;
    engine::Ref<engine::Node> _SheepMode;
    engine::Ref<engine::Node> _CowMode;
    engine::Ref<engine::Node> _DeerMode;
    engine::Ref<engine::Node> _dogMode;
    engine::Ref<engine::Node> _pausepannel;
    engine::Ref<engine::Node> levelcomplete;
    engine::Ref<engine::Node> levelfaild;
    engine::Ref<engine::Node> herd_mode;  // the herd mission's object; it has panels of its own

    void awake() override;
    void pause();
    void resume();
    void restart();
    void home();
    void next();

    // The mission this scene plays, read on first use (a script created before this one may
    // ask first) and the same value from then on.
    const CurrentMission& mission() const;

    // The clock the level starts with, in seconds, as its mission set it (0: none yet): what
    // the stars measure against.
    void note_level_time(double seconds);
    double level_time() const { return level_seconds_; }
    // The stars of the level's finish, for the level-complete panel.
    void set_level_result(const StarAward& award) { result_ = award; }
    const std::optional<StarAward>& level_result() const { return result_; }

private:
    mutable std::optional<CurrentMission> mission_;
    double level_seconds_ = 0;
    std::optional<StarAward> result_;
};

// The mission of `flow`: a script without the reference plays no mission (no campaign, no
// herd, every level 0).
const CurrentMission& mission_of(const engine::Ref<GameplayFlow>& flow);

}  // namespace game
