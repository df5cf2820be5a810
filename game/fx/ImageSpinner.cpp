/*
 * Adds `speed` times the frame time to the z rotation, so 90 makes a quarter turn per second at
 * any frame rate.
 */
#include "game/fx/ImageSpinner.h"

#include "engine/core/Time.h"
#include "game/state/Registration.h"

namespace game {

void ImageSpinner::update() {
    node().rotate({0.0f, 0.0f, static_cast<float>(speed) * static_cast<float>(engine::Time::delta_time())});
}

AT_REGISTER_AS(ImageSpinner, "imagerotate", s) { s.field("speed", &ImageSpinner::speed); }

}  // namespace game
