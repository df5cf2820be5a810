// One catalogue of vehicles across both vehicle screens: the same name, description and stats
// for a vehicle wherever it is listed, the same open/locked answer, the screens marking the
// vehicle in use, and the vehicle chosen last on either screen being the one that shows in
// the levels, on the main menu and at the heliport.
#include "../ContentGame.h"

#include "engine/ui/Image.h"
#include "game/frontend/VehicleCarousel.h"
#include "game/shop/ShopTruckLook.h"
#include "game/shop/TruckShop.h"
#include "game/state/AppRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Catalogue : test::ContentGame {
    float fill(const std::string& path) { return node(path).get<engine::Image>().fill_amount; }
    int worn(const std::string& path) { return node(path).get<game::ShopTruckLook>().vehicle; }
    // The vehicle the truck wears in a sheep level, on the main menu and at the heliport.
    void expect_worn_everywhere(int vehicle) {
        store().set_int("MSheep", 1);
        store().set_int("SLevel", 1);
        load("Gameplay");
        EXPECT_EQ(worn("/Truck/ShopBody"), vehicle) << "Gameplay";
        load("MainMenu");
        EXPECT_EQ(worn("/Showcase/Truck"), vehicle) << "main menu";
        load("Gameplayhelicopter");
        EXPECT_EQ(worn("/ParkedTruck/Truck"), vehicle) << "heliport";
    }
};

TEST(VehicleCatalogue, BothScreensDescribeEachVehicleAlike) {
    Catalogue g;
    for (int i = 0; i < game::VehicleCarousel::kEntries; ++i) {
        SCOPED_TRACE(i);
        g.load("Gun Selection");
        const std::string info = "/Canvas/Panels/Info" + std::to_string(i);
        const std::string name = g.text(info + "/Name"), about = g.text(info + "/About");
        const float stats[] = {g.fill(info + "/Speed/Fill"), g.fill(info + "/Load/Fill"), g.fill(info + "/Grip/Fill")};
        g.load("Shop");
        const std::string details = "/Canvas/Shop/Details/Details" + std::to_string(i);
        EXPECT_EQ(g.text(details + "/Name"), name);
        EXPECT_EQ(g.text(details + "/About"), about);
        EXPECT_FLOAT_EQ(g.fill(details + "/Speed/Fill"), stats[0]);
        EXPECT_FLOAT_EQ(g.fill(details + "/Load/Fill"), stats[1]);
        EXPECT_FLOAT_EQ(g.fill(details + "/Grip/Fill"), stats[2]);
    }
}

TEST(VehicleCatalogue, AVehicleOpenOnOneScreenIsOpenOnTheOther) {
    Catalogue g;
    g.store().set_int("Tank1", 2);  // one rescue: the vehicle screen opens the Cattle Hauler
    g.store().set_int("Gun4", 1);   // and the shop sold the Zoo Express
    g.load("Shop");
    g.click("/Canvas/Shop/Next");
    g.frames(1);
    EXPECT_TRUE(g.active("/Canvas/Shop/Play")) << "the Cattle Hauler is open in the shop too";
    EXPECT_FALSE(g.active("/Canvas/Shop/Buy"));
    g.load("Gun Selection");
    for (int step = 0; step < 2; ++step) g.click("/Canvas/Next");
    g.frames(1);
    EXPECT_EQ(game::app_run().carousel_index, 3);
    EXPECT_TRUE(g.active("/Canvas/Select")) << "the Zoo Express bought in the shop can be chosen here";
    EXPECT_FALSE(g.active("/Canvas/LockSign"));
}

TEST(VehicleCatalogue, TheVehicleChosenLastOnEitherScreenIsTheOneDriven) {
    Catalogue g;
    g.expect_worn_everywhere(-1);  // nothing chosen yet: the stock look

    // CHOOSE YOUR TRUCK: the Cattle Hauler, opened by one rescue.
    g.store().set_int("Tank1", 2);
    g.load("Gun Selection");  // starts on the newest open entry
    g.click("/Canvas/Select");
    g.frames(2);
    EXPECT_EQ(g.store().get_int("SelectedHorse"), 1);
    g.expect_worn_everywhere(1);
    g.load("Gun Selection");
    g.frames(1);
    EXPECT_TRUE(g.active("/Canvas/InUse"));

    // Then the shop: the Safari Truck bought and played.
    g.store().set_int("TotalEarning", 1200);
    g.load("Shop");
    g.click("/Canvas/Shop/Next");
    g.click("/Canvas/Shop/Next");
    g.frames(1);
    g.click("/Canvas/Shop/Buy");
    g.frames(1);
    EXPECT_FALSE(g.active("/Canvas/Shop/InUse")) << "bought, not yet in use";
    g.node("/Shop").get<game::TruckShop>().play();
    g.frames(2);
    g.expect_worn_everywhere(2);
    g.load("Shop");
    g.frames(1);
    EXPECT_TRUE(g.active("/Canvas/Shop/InUse"));
    g.load("Gun Selection");
    g.frames(1);
    EXPECT_FALSE(g.active("/Canvas/InUse")) << "entry 1 is on screen, the Safari Truck is in use";
}

}  // namespace
