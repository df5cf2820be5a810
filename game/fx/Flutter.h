#pragma once
// Flutter: a flag in the wind. Its `segments` (each the child of the one before, from the pole
// out) swing about their own y axis in a wave that runs out along the cloth, the free end the
// most, with gusts that come and go. A windsock is one segment. Nothing moves without a
// renderer (headless runs), so it costs those nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class Flutter : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> segments;
    float degrees = 14.0f;  // swing of the first segment; each further one swings more
    float speed = 5.0f;     // radians a second of the wave
    float phase = 0.0f;     // so that flags side by side do not wave as one

    void update() override;

    // The swing of segment i at time t, degrees.
    float swing(int i, double t) const;
};

}  // namespace game
