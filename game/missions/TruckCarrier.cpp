/*
 * Places the carrier node from the truck's pose, once at start and then in each late update.
 */
#include "game/missions/TruckCarrier.h"

#include "engine/core/Node.h"
#include "game/state/Registration.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

void TruckCarrier::start() { follow(); }

void TruckCarrier::late_update() { follow(); }

void TruckCarrier::follow() {
    const engine::Node& t = *truck;
    // With the truck turned 90 degrees about y, the default offset (0, 0.2, -1) becomes (-1, 0.2,
    // 0) before the truck's position is added.
    node().set_position(t.position() + t.rotation() * offset);
    node().set_rotation(t.rotation());
}

AT_REGISTER_AS(TruckCarrier, "TruckCarrier", s) {
    s.field("truck", &TruckCarrier::truck);
    s.field("offset", &TruckCarrier::offset);
}

}  // namespace game
