#pragma once
// The cow campaign's mission script. At start-up it sets up the level that
// "CLevel" names: level node, truck on the spawn point, dialogue, timer, pointer, and whether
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

class CowManager : public engine::Behaviour {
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
    NodeRef _1stlevelcow;
    NodeRef _2ndlevelcow;
    NodeRef _truckcow1;
    NodeRef _truckcow2;
    NodeRef seconpositiontruck;
    NodeRef arrowlevel4;
    NodeRef arrowlevel5;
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
