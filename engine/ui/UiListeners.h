#pragma once
// Listeners bound in scene files: each entry names a script operation on a node,
// "path#Type.operation" or "path#Type.operation:arg", e.g. "/Gameplay/MoodManager#MoodManager._pause"
// or "/Canvas/Shop#Shop.buy:3". The arg is passed as an int or a text, as the operation takes.
// "path#Node.set_active:true|false" switches a node on or off. Entries are resolved when the
// event happens; one that cannot be resolved logs an error naming the UI element and event.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <string_view>

namespace engine {

// Runs one entry for an event of `source` ("on_click", …); false when it could not be run.
bool run_listener(const std::string& entry, Component& source, std::string_view event);
void run_listeners(const Array<std::string>& entries, Component& source, std::string_view event);

}  // namespace engine
