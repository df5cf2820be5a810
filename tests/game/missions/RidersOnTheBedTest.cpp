// The animals riding in the truck stand on its bed: in every campaign, with the truck pitched and
// rolled as on a slope under braking, each riding copy's feet (the lowest point of its drawn model) are on the bed's
// floor, and nothing of it pokes below the floor or out past the bed's sides.
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/EveryLevel.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The lowest and outermost points of the unit meshes drawn at and under a node, in the frame of
// `frame` (the truck): min y, and the largest |x| (across the bed).
struct Extent {
    float low = 1e9f;
    float across = 0.0f;
};

Extent drawn_extent(const engine::Node& top, const engine::Node& frame) {
    Extent e;
    const glm::mat4 to_frame = glm::inverse(frame.world_matrix());
    std::vector<const engine::Node*> stack{&top};
    while (!stack.empty()) {
        const engine::Node* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->children()) stack.push_back(c.get());
        if (!n->active_in_hierarchy() || !n->find<engine::MeshRenderer>()) continue;
        const glm::mat4 m = to_frame * n->world_matrix();
        for (int k = 0; k < 8; ++k) {
            const glm::vec4 p = m * glm::vec4((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f, 1.0f);
            e.low = std::min(e.low, p.y);
            e.across = std::max(e.across, std::abs(p.x));
        }
    }
    return e;
}

struct Riders {
    const char* flag;
    const char* level_key;
    int level;  // one that starts with the truck standing at its spawn
    std::vector<std::string> copies;
};

TEST(Riders, StandOnTheBedFloorWithinItsSides) {
    const Riders campaigns[] = {
        {"MSheep", "SLevel", 3, {"/Modes/SheepMode/Carrier/TruckSheep1", "/Modes/SheepMode/Carrier/TruckSheep2"}},
        {"MCow", "CLevel", 3, {"/Modes/CowMode/Carrier/TruckCow", "/Modes/CowMode/Carrier/TruckBuffalo"}},
        {"MDeer", "DLevel", 3, {"/Modes/DeerMode/Carrier/TruckGiraffe1", "/Modes/DeerMode/Carrier/TruckGiraffe2"}},
        {"MDog", "DogLevel", 3, {"/Modes/DogMode/TruckLoad/Camel"}},
        {"MLion", "LLevel", 2, {"/Modes/LionMode/TruckLoad/Lion", "/Modes/LionMode/TruckLoad/SickLion"}},
        {"MHorse", "HLevel", 3, {"/Modes/HorseMode/Carrier/Elephant1", "/Modes/HorseMode/Carrier/Elephant2"}},
    };
    constexpr float kFeet = 0.05f;  // m: feet this close to the floor stand on it
    for (const Riders& c : campaigns) {
        test::ContentGame g;
        g.store().set_int(c.flag, 1);
        g.store().set_int(c.level_key, c.level);
        g.load("Gameplay");
        for (const std::string& path : c.copies) g.node(path).set_active(true);
        // Braking hard on a slope: the truck pitched nose down and rolled a little.
        engine::Node& truck = g.node("/Truck");
        truck.get<engine::Rigidbody>().is_kinematic = true;
        truck.set_rotation(truck.rotation() * glm::quat(glm::radians(glm::vec3(6.0f, 0.0f, 3.0f))));
        g.frames(3);
        const engine::Node& bed = g.node("/Truck/Bed");
        const float floor = bed.local_position.y + bed.local_scale.y * 0.5f;
        const float inside = std::min(g.node("/Truck/SideL").local_position.x, g.node("/Truck/SideR").local_position.x) * -1.0f;
        for (const std::string& path : c.copies) {
            SCOPED_TRACE(path);
            const Extent e = drawn_extent(g.node(path), truck);
            EXPECT_NEAR(e.low, floor, kFeet) << "feet " << (e.low > floor ? "above" : "below") << " the bed floor";
            EXPECT_LE(e.across, std::abs(inside) + 0.1f) << "out past the bed's sides";
        }
    }
}

}  // namespace
