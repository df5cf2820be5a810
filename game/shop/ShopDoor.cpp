/*
 * Loads the shop scene when open() is called, and registers open() under that name.
 */
#include "game/shop/ShopDoor.h"

#include "engine/core/Engine.h"
#include "game/state/Registration.h"
#include "game/flow/SceneNames.h"

namespace game {

void ShopDoor::open() { engine::Engine::current().load_scene(scenes::Shop); }

AT_REGISTER_AS(ShopDoor, "ShopDoor", s) { s.op("open", &ShopDoor::open); }

}  // namespace game
