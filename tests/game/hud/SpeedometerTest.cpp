// The speedometer of the driving screen on a real truck: forward speeds as they are, reversing
// shown as a negative speed with an "R" beside it and the reverse beeper looping.
#include "../../physics/Sim.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/vehicles/VehicleController.h"
#include "game/hud/Speedometer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Dash : test::Sim {
    engine::Node& truck = root("Truck", {0, 1.2f, 0});
    engine::Rigidbody& rb = truck.add<engine::Rigidbody>();
    engine::VehicleController& vehicle = truck.add<engine::VehicleController>();
    engine::AudioSource& beeper = child(truck, "ReverseBeeper").add<engine::AudioSource>();
    engine::Node& panel = root("Speed");
    game::Speedometer& meter = panel.add<game::Speedometer>();
    engine::Text& value = child(panel, "Value").add<engine::Text>();
    engine::Text& gear = child(panel, "Gear").add<engine::Text>();

    Dash() {
        ground();
        box(truck, {2.4f, 1.6f, 6.0f}).center = {0, 0.5f, 0};
        beeper.clip = "reverse_beep";
        beeper.loop = true;
        meter.vehicle = &vehicle;
        meter.text = &value;
        meter.gear = &gear;
        meter.beeper = &beeper;
        run();
        seconds(1);
    }
    void axis(const char* name, float v) { input().set_axis_override(name, v); }
};

TEST(Speedometer, ReversingShowsANegativeSpeedAnRAndSoundsTheBeeper) {
    Dash d;
    EXPECT_EQ(d.value.text, "0");
    EXPECT_EQ(d.gear.text, "");
    EXPECT_FALSE(d.beeper.is_playing());

    d.axis("Vertical", 1);
    d.seconds(2);
    EXPECT_GT(std::stoi(d.value.text), 5);
    EXPECT_EQ(d.gear.text, "");
    EXPECT_FALSE(d.beeper.is_playing());

    // Pulling back brakes first: still going forward, so no "R" yet.
    d.axis("Vertical", -1);
    d.steps(3);
    EXPECT_GE(std::stoi(d.value.text), 0);
    EXPECT_EQ(d.gear.text, "");

    d.seconds(4);  // stopped, then backing up
    ASSERT_LT(d.vehicle.speed_kmh(), -2.0f);
    EXPECT_LT(std::stoi(d.value.text), -1);
    EXPECT_EQ(d.gear.text, "R");
    EXPECT_TRUE(d.beeper.is_playing());

    d.axis("Vertical", 0);
    d.axis("Brake", 1);
    d.seconds(3);
    EXPECT_EQ(d.value.text, "0");
    EXPECT_EQ(d.gear.text, "");
    EXPECT_FALSE(d.beeper.is_playing());
}

}  // namespace
