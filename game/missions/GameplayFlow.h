#pragma once
// The controller of the "Gameplay" scene ("MoodManager"): reads what the scene plays once when
// created, brings up the one campaign object the mode flags name (or, with "MHerd" set, the
// herd mission's object), and owns the panel operations of a truck mission (pause, resume,
// restart, home, next).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/state/CurrentMission.h"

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

    const CurrentMission& mission() const { return mission_; }

private:
    CurrentMission mission_;
};

}  // namespace game
