// The truck you drive wears the body of the shop vehicle stored in Gun; only its look changes.
#include "../ContentGame.h"

#include "engine/vehicles/VehicleController.h"
#include "engine/render/MeshRenderer.h"
#include "game/shop/ShopTruckLook.h"

#include <gtest/gtest.h>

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
