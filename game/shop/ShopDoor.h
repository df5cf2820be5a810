#pragma once
// The main menu's SHOP button: opens the truck shop.
#include "engine/core/Behaviour.h"

namespace game {

class ShopDoor : public engine::Behaviour {
public:
    void open();
};

}  // namespace game
