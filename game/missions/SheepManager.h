#pragma once
// The sheep campaign's mission script. At start-up it sets up the level that
// "SLevel" names: level node, truck on the spawn point, dialogue, timer, pointer, and whether
// the truck or an animal has the player's control. During play it forwards the animal
// panel's three action buttons to the animal in `anim`.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/FollowCamera.h"
#include "game/fx/Helpers.h"
#include "game/missions/MissionSteps.h"
#include "game/missions/TimeCounter.h"
#include "game/missions/TypingText.h"

namespace game {

class SheepManager : public engine::Behaviour {
public:
    NodeRef _levels;
    NodeRef _player;
    engine::Ref<TypingText> _type;
    engine::Ref<TimeCounter> _time;
    engine::Ref<ArrowTarget> _target;
    engine::Array<NodeRef> _assighntargets;
    NodeRef animalcontrolls;
    NodeRef _playercontrolls;
    NodeRef vehiclecam;
    engine::Ref<engine::FollowCamera> _targetSheep;
    NodeRef back;
    NodeRef anim;
    NodeRef _1stlevelsheep;
    NodeRef _2ndlevelsheep;
    NodeRef _trucksheep1;
    NodeRef _trucksheep2;
    NodeRef seconpositiontruck;
    NodeRef sheeparrowlevel4;
    NodeRef sheeparrowlevel5;
    NodeRef backk;

    void start() override;
    void _textoflevel();
    void _upmoveSheep();
    void _idle();
    void _kickSheep();
    void waitforback();

    // This script's fields in the roles the shared level steps use.
    MissionRoles roles();
};

}  // namespace game
