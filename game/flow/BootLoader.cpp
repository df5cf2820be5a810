/*
 * Loads scene 1 from start() and marks a node persistent from awake(), both registered as scripts
 * for scene content.
 */
#include "game/flow/BootLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "game/state/Registration.h"

namespace game {

void BootLoader::start() { engine::Engine::current().load_scene(1); }

void PersistentRoot::awake() { node().mark_persistent(); }

AT_REGISTER_AS(BootLoader, "BootLoader", s) {}
AT_REGISTER_AS(PersistentRoot, "PersistentRoot", s) {}

}  // namespace game
