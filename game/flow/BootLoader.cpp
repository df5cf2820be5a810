/*
 * Two start-up hooks: one jumps to scene index 1 on start, the other marks its node persistent on
 * awake.
 */
#include "game/flow/BootLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"

namespace game {

void BootLoader::start() { engine::Engine::current().load_scene(1); }

void PersistentRoot::awake() { node().mark_persistent(); }

AT_REGISTER(BootLoader, s) {}
AT_REGISTER(PersistentRoot, s) {}

}  // namespace game
