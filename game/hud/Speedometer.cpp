/*
 * Polls the vehicle's signed speed each update and touches the number, gear letter and beeper only
 * when their cached state changes, while the bar is refilled every time.
 */
#include "game/hud/Speedometer.h"

#include "engine/audio/AudioSource.h"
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
    const bool reversing = v.speed_kmh() < -kReversingKmh;
    const float kmh = std::abs(v.speed_kmh());
    const int whole = static_cast<int>(std::lround(kmh)) * (reversing ? -1 : 1);
    if (whole != shown_) {
        shown_ = whole;
        text->set_text(std::to_string(whole));
    }
    // The floor of 1 keeps a zero top speed from dividing by zero; 45 km/h with a top speed of 90
    // fills half.
    if (engine::Image* b = bar.try_get()) b->set_fill_amount(std::clamp(kmh / std::max(v.top_speed, 1.0f), 0.0f, 1.0f));
    // reversing_ starts at -1, which matches neither 0 nor 1, so the first update gets past this
    // and sets gear and beeper.
    if (static_cast<int>(reversing) == reversing_) return;
    reversing_ = reversing;
    if (engine::Text* g = gear.try_get()) g->set_text(reversing ? "R" : "");
    if (engine::AudioSource* b = beeper.try_get()) {
        if (reversing)
            b->play();
        else
            b->stop();
    }
}

AT_REGISTER_AS(Speedometer, "Speedometer", s) {
    s.field("vehicle", &Speedometer::vehicle);
    s.field("text", &Speedometer::text);
    s.field("bar", &Speedometer::bar);
    s.field("gear", &Speedometer::gear);
    s.field("beeper", &Speedometer::beeper);
}

}  // namespace game
