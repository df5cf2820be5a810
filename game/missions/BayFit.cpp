#include "game/missions/BayFit.h"

#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicles/VehicleController.h"

#include <algorithm>
#include <vector>

namespace game {
namespace {

// Where the truck meets the ground, in world space: its wheels, or for a body without wheels the
// four ground corners of its box collider.
std::vector<glm::vec3> footprint(const engine::Node& node, const engine::BoxCollider& box) {
    const glm::mat4 m = node.world_matrix();
    std::vector<glm::vec3> points;
    if (const auto* vehicle = node.find<engine::VehicleController>(); vehicle && vehicle->wheel_positions.length() > 0) {
        for (int i = 0; i < vehicle->wheel_positions.length(); ++i)
            points.emplace_back(m * glm::vec4(vehicle->wheel_positions[i], 1.0f));
        return points;
    }
    const glm::vec3 h = box.size * 0.5f;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            points.emplace_back(m * glm::vec4(box.center + glm::vec3(sx * h.x, 0.0f, sz * h.z), 1.0f));
    return points;
}

}  // namespace

BayFit bay_fit(const engine::Node& truck, const engine::Node& bay, float speed_kmh, const BayRules& rules) {
    const auto* truck_box = truck.find<engine::BoxCollider>();
    const auto* pad = bay.find<engine::BoxCollider>();
    if (!truck_box || !pad) return BayFit::Outside;
    // The corners in the pad's own frame, in metres: its scale is taken out so the margin is real.
    const glm::mat4 to_pad = glm::inverse(bay.world_matrix());
    const glm::vec3 scale = bay.lossy_scale();
    const glm::vec3 half = pad->size * 0.5f * glm::abs(scale);
    const std::vector<glm::vec3> points = footprint(truck, *truck_box);
    std::size_t inside = 0;
    for (const glm::vec3& corner : points) {
        const glm::vec3 local = (glm::vec3(to_pad * glm::vec4(corner, 1.0f)) - pad->center) * glm::abs(scale);
        if (std::abs(local.x) <= half.x + rules.margin && std::abs(local.z) <= half.z + rules.margin) ++inside;
    }
    if (inside < points.size()) return BayFit::PartlyOn;  // the trigger reports it, so some of it is on the pad
    return std::abs(speed_kmh) < rules.parking_speed ? BayFit::Parked : BayFit::TooFast;
}

const char* bay_hint_text(BayFit fit) {
    switch (fit) {
        case BayFit::PartlyOn: return "drive fully onto the pad";
        case BayFit::TooFast: return "stop to park";
        default: return "";
    }
}

}  // namespace game
