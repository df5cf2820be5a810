/*
 * Each update starts with an empty warning, lets the intro time and then the nearby moving cars
 * fill it in, and shows the box only if a text was set.
 */
#include "game/traffic/TrafficWarning.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/PathMover.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <string>

namespace game {

void TrafficWarning::update() {
    const engine::Node* controls = driving.try_get();
    // With no controls node to ask, the truck counts as driven.
    const bool drives = !controls || controls->active_in_hierarchy();
    std::string warning;
    if (drives) {
        driven_ += static_cast<float>(engine::Time::delta_time());
        if (driven_ < intro_seconds) warning = kIntro;
        const glm::vec3 at = truck->position();
        for (engine::Node* car : engine::Engine::current().find_all_with_tag("traffic")) {
            const engine::Node* mover = car->parent();
            const auto* path = mover ? mover->find<engine::PathMover>() : nullptr;
            if (!path || path->paused()) continue;  // a car that waits for the truck is no danger
            // Height is left out: a car 12 m ahead and 12 m aside is about 17 m off, beyond the
            // default 16. A close car replaces the intro text.
            const glm::vec3 d = car->position() - at;
            if (glm::length(glm::vec2(d.x, d.z)) < close) warning = kClose;
        }
    }
    box->set_active(!warning.empty());
    if (!warning.empty()) label->set_text(warning);
}

AT_REGISTER(TrafficWarning, s) {
    s.field("truck", &TrafficWarning::truck);
    s.field("driving", &TrafficWarning::driving);
    s.field("box", &TrafficWarning::box);
    s.field("label", &TrafficWarning::label);
    s.field("intro_seconds", &TrafficWarning::intro_seconds);
    s.field("close", &TrafficWarning::close);
}

}  // namespace game
