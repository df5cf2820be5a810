/*
 * Loads the shop scene when the content triggers the operation registered here as "open".
 */
#include "game/shop/ShopDoor.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/flow/SceneNames.h"

namespace game {

void ShopDoor::open() { engine::Engine::current().load_scene(scenes::Shop); }

AT_REGISTER(ShopDoor, s) { s.op("open", &ShopDoor::open); }

}  // namespace game
