/*
 * Poses a chain of segments from the engine's time alone: no state is carried between frames, so
 * the same time gives the same pose.
 */
#include "game/fx/Flutter.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "game/state/Registration.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace game {

float Flutter::swing(int i, double t) const {
    // The wave runs out along the cloth; gusts (two slow waves) make it stronger and weaker.
    const double gust = 0.75 + 0.25 * std::sin(t * 0.7 + phase) * std::sin(t * 0.31 + 2.0 * phase);
    // The gust factor runs between 0.5 and 1. With 14 degrees, segment 0 swings at most 14 and
    // segment 2 at most 14 * 1.9 = 26.6.
    const double amplitude = degrees * (1.0 + 0.45 * i) * gust;
    return static_cast<float>(amplitude * std::sin(t * speed + phase - 1.1 * i));
}

void Flutter::update() {
    const engine::Engine* e = node().engine();
    if (!e || !e->find_system<engine::Renderer>()) return;
    const double t = e->time();
    int i = 0;
    for (auto& ref : segments.items()) {
        if (engine::Node* n = ref.try_get())
            n->local_rotation = glm::angleAxis(glm::radians(swing(i, t)), glm::vec3(0.0f, 1.0f, 0.0f));
        // Counted for an empty slot too, so the segments after it keep their own lag and swing.
        ++i;
    }
}

AT_REGISTER(Flutter, s) {
    s.field("segments", &Flutter::segments);
    s.field("degrees", &Flutter::degrees);
    s.field("speed", &Flutter::speed);
    s.field("phase", &Flutter::phase);
}

}  // namespace game
