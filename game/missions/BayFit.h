#pragma once
// Whether the truck stands on a parking bay: its wheels (or, without wheels, the corners of the
// box collider on its own node) lie within the bay's drawn pad (the bay's trigger box, seen from above) and it has all but
// stopped. What is still missing is what the bay hint tells the player.
#include <glm/glm.hpp>

namespace engine {
class Node;
}

namespace game {

enum class BayFit {
    Outside,    // no part of the truck is on the pad
    PartlyOn,   // some of it is: drive fully onto the pad
    TooFast,    // all of it is, but it still rolls: stop to park
    Parked,     // the bay step may start
};

struct BayRules {
    float margin = 0.4f;           // m a wheel may reach past the pad's outline (tyre and painted line)
    float parking_speed = 6.0f;    // km/h below which a truck on the pad counts as stopped
};

// The footprint of `truck`'s box collider against the pad of `bay`'s box collider, at `speed_kmh`.
BayFit bay_fit(const engine::Node& truck, const engine::Node& bay, float speed_kmh, const BayRules& rules = {});

// The hint for a fit, empty when there is nothing to say.
const char* bay_hint_text(BayFit fit);

}  // namespace game
