// The truck you drive wears the body of the shop vehicle stored in Gun; only its look changes.
#include "../ContentGame.h"

#include "engine/vehicles/VehicleController.h"
#include "engine/render/MeshRenderer.h"
#include "game/shop/ShopTruckLook.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kTruckScene[] = R"({"nodes": [{"prefab": "Truck", "name": "Truck"}]})";

struct TruckLook : test::ContentGame {
    void build() {
        auto scene = loader.load_text(kTruckScene, "truck.json", "Gameplay", 5);
        ASSERT_NE(scene, nullptr);
        engine.run_scene(std::move(scene));
        frames(1);
    }
    glm::vec4 colour(const std::string& path) { return node(path).get<engine::MeshRenderer>().color; }
};

TEST(TruckLook, TheChosenShopVehiclePaintsTheTruckAndShowsItsExtraParts) {
    struct Case {
        int gun;
        glm::vec4 cab, bed;
        const char* extra;  // the one extra part shown, or null
    } cases[] = {
        {0, {0.82f, 0.14f, 0.1f, 1}, {0.62f, 0.45f, 0.26f, 1}, nullptr},   // never chosen: the stock look
        {2, {0.82f, 0.14f, 0.1f, 1}, {0.62f, 0.45f, 0.26f, 1}, nullptr},   // the first shop vehicle
        {4, {0.55f, 0.5f, 0.3f, 1}, {0.35f, 0.4f, 0.22f, 1}, "RoofRack"},  // Safari Truck
        {5, {0.95f, 0.5f, 0.1f, 1}, {0.95f, 0.9f, 0.8f, 1}, nullptr},      // Zoo Express
        {11, {0.95f, 0.75f, 0.2f, 1}, {0.12f, 0.12f, 0.14f, 1}, "Stacks"}, // Golden Giant
        {40, {0.82f, 0.14f, 0.1f, 1}, {0.62f, 0.45f, 0.26f, 1}, nullptr},  // no such vehicle: stock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        TruckLook t;
        t.store().set_int("Gun", c.gun);
        t.build();
        // The stock truck has a darker roof and headboard; a shop body paints them too.
        const bool stock = c.gun < 2 || c.gun > 11;
        std::vector<std::string> cab = {"/Truck/Cab"}, bed = {"/Truck/Bed", "/Truck/SideL", "/Truck/SideR"};
        if (!stock) {
            cab.push_back("/Truck/CabRoof");
            bed.insert(bed.end(), {"/Truck/Headboard", "/Truck/Ramp/Board"});
        }
        for (const auto& part : cab)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.colour(part)[k], c.cab[k], 1e-5) << part;
        for (const auto& part : bed)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.colour(part)[k], c.bed[k], 1e-5) << part;
        if (stock) {
            EXPECT_NEAR(t.colour("/Truck/CabRoof")[0], 0.7f, 1e-5);
        }
        for (const char* extra : {"RoofRack", "BullBar", "Canopy", "Stacks"})
            EXPECT_EQ(t.active(std::string("/Truck/ShopBody/") + extra), c.extra && std::string(c.extra) == extra)
                << extra;
        EXPECT_EQ(engine::Log::error_count(), 0);
    }
}

TEST(TruckLook, TheBodyTheTruckWearsLeavesItsPhysicsAsTheyAre) {
    auto tuning = [](int gun) {
        TruckLook t;
        t.store().set_int("Gun", gun);
        t.build();
        const auto& v = t.node("/Truck").get<engine::VehicleController>();
        return std::pair{v.mass, t.node("/Truck").components().size()};
    };
    EXPECT_EQ(tuning(0), tuning(11));
}

}  // namespace

namespace {

// Every vehicle of the catalogue is itself by its shape, not only its colours: each shows one
// group of parts of its own (racks, rails, bars, ladders, trims, units), no two the same.
TEST(TruckLook, EveryCatalogueVehicleShowsPartsOfItsOwn) {
    std::set<std::string> groups;
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE(index);
        TruckLook t;
        t.store().set_int("Gun", index + 2);
        t.build();
        std::vector<const engine::Node*> shown;
        for (const auto& child : t.node("/Truck/ShopBody").children())
            if (child->active_in_hierarchy()) shown.push_back(child.get());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(groups.insert(shown[0]->name()).second) << shown[0]->name() << " is another vehicle's";
        int meshes = 0;
        const std::function<void(const engine::Node&)> count = [&](const engine::Node& n) {
            meshes += n.find<engine::MeshRenderer>() ? 1 : 0;
            for (const auto& c : n.children()) count(*c);
        };
        count(*shown[0]);
        EXPECT_GE(meshes, 3) << shown[0]->name();
    }
}

// The cab has windows to look through: see-through glass at the front, sides and back, with
// the steering wheel and the seat inside, above the cab's lower body; mirrors with their glass.
TEST(TruckLook, TheCabShowsItsSteeringWheelThroughTheWindowsAndHasMirrors) {
    TruckLook t;
    t.build();
    for (const char* glass : {"/Truck/Windscreen", "/Truck/WindowL", "/Truck/WindowR", "/Truck/BackWindow"})
        EXPECT_LT(t.colour(glass).a, 0.8f) << glass;
    const engine::Node& cab = t.node("/Truck/Cab");
    const glm::vec3 cab_at = cab.local_position, cab_size = cab.local_scale;
    const float cab_top = cab_at.y + cab_size.y / 2;
    const engine::Node& screen = t.node("/Truck/Windscreen");
    const glm::vec3 screen_at = screen.local_position, screen_size = screen.local_scale;
    const float glass_bottom = screen_at.y - screen_size.y / 2;
    EXPECT_LE(cab_top, glass_bottom + 0.01f) << "the cab's body stays below the windows";
    for (const char* inside : {"/Truck/SteeringWheel", "/Truck/SeatBack"}) {
        const glm::vec3 p = t.node(inside).local_position;
        EXPECT_GT(p.y, cab_top) << inside << " shows above the body";
        EXPECT_LT(std::abs(p.x), 1.1f) << inside;
        EXPECT_GT(p.z, 1.46f) << inside << " behind the back window";
        EXPECT_LT(p.z, 3.16f) << inside << " behind the windscreen";
    }
    for (const char* part : {"/Truck/MirrorGlassL", "/Truck/MirrorGlassR", "/Truck/MirrorArmL", "/Truck/MirrorArmR"})
        EXPECT_TRUE(t.active(part)) << part;
}

}  // namespace
