/*
 * Each update turns the vehicle's signed speed into a whole number and a bar, and sets the text
 * again only when the rounded number has changed.
 */
#include "game/hud/Speedometer.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/vehicles/VehicleController.h"
#include "game/state/Registration.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

void Speedometer::update() {
    const engine::VehicleController& v = *vehicle;
    const float kmh = std::abs(v.speed_kmh());
    const int whole = static_cast<int>(std::lround(kmh));
    if (whole != shown_) {
        shown_ = whole;
        text->set_text(std::to_string(whole));
    }
    // A top speed below 1 counts as 1, so the division never meets zero; 45 km/h out of 90 fills
    // half the bar.
    if (engine::Image* b = bar.try_get()) b->set_fill_amount(std::clamp(kmh / std::max(v.top_speed, 1.0f), 0.0f, 1.0f));
}

AT_REGISTER_AS(Speedometer, "Speedometer", s) {
    s.field("vehicle", &Speedometer::vehicle);
    s.field("text", &Speedometer::text);
    s.field("bar", &Speedometer::bar);
}

}  // namespace game
