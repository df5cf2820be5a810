#pragma once
// The dog (camel) campaign's mission script. At start-up it sets up the level that
// "DogLevel" names: level node, truck on the spawn point, dialogue, timer, pointer, and whether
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

class DogManager : public engine::Behaviour {
public:
    NodeRef _levels;
    NodeRef _player;
    engine::Ref<TypingText> _type;
    engine::Ref<TimeCounter> _time;
    engine::Ref<ArrowTarget> _target;
    engine::Array<NodeRef> _assighntargets;
    engine::Ref<engine::FollowCamera> _targetLionCam;
    NodeRef back;
    NodeRef vehicleCamera;
    NodeRef anim;
    NodeRef firstdog;
    NodeRef truckdog;
    NodeRef truckcontrolls;
    NodeRef Dogcontrols;
    NodeRef backk;
    NodeRef truckdesti;
    NodeRef leve4dog;
    NodeRef truckdesti2;
    NodeRef arrowlevel5;

    void start() override;
    void _textoflevel();
    void _upmoveLion();
    void _idle();
    void _kickLion();
    void waitforback();

    // This script's fields in the roles the shared level steps use.
    MissionRoles roles();
};

}  // namespace game
