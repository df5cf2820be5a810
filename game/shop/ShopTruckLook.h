#pragma once
// The truck you drive wears the body of the vehicle in use (the one chosen last on either vehicle
// screen, game/state/VehicleInUse.h): at creation it paints the truck's cab and
// cargo parts in that vehicle's colours, and shows that vehicle's extra parts. Only the look
// changes: the body, colliders and controller stay as they are.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace game {

class ShopTruckLook : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> cabParts;    // nodes with a MeshRenderer, painted cabColors[i]
    engine::Array<engine::Ref<engine::Node>> cargoParts;  // painted cargoColors[i]
    engine::Array<glm::vec3> cabColors;                   // one per shop vehicle
    engine::Array<glm::vec3> cargoColors;
    engine::Array<engine::Ref<engine::Node>> extras;      // one per shop vehicle (unset: none), shown for it

    // The shop vehicle whose body the truck wears (-1: the stock look).
    int vehicle = -1;

    void awake() override;
    // Puts on the body of shop vehicle i (0-based); out of range keeps the stock look.
    void wear(int index);
};

}  // namespace game
