// The truck as the Gameplay scene loads it from content/: its engine sound is the node the
// prefab names, and a vehicle without that field stays silent.
#include "engine/audio/AudioSource.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/StoreSystem.h"
#include "engine/vehicles/BrakeLights.h"
#include "engine/vehicles/VehicleController.h"
#include "tests/game/ContentGame.h"

#include <gtest/gtest.h>

namespace {

TEST(TruckContent, TheTruckPrefabNamesItsEngineSoundNode) {
    engine::ClassState::reset_all();
    engine::Log::clear();
    engine::Platform::set_headless(true);
    engine::Engine engine;
    engine::SceneLoader loader{"content"};
    loader.install(engine);
    ASSERT_TRUE(engine.load_scene("Gameplay"));
    engine.frame(1.0 / 60.0);
    engine::Node* truck = engine.find("Truck");
    ASSERT_NE(truck, nullptr);
    auto& vehicle = truck->get<engine::VehicleController>();
    ASSERT_NE(vehicle.engine_sounds.try_get(), nullptr);
    EXPECT_EQ(vehicle.engine_sounds->name(), "All Audio Sources");
    EXPECT_EQ(vehicle.engine_sounds->parent(), truck);
    EXPECT_NE(vehicle.engine_sounds->find_in_children<engine::AudioSource>(), nullptr);
}

// The truck's lamps at the back light while the driver brakes, and only then: a table of what
// the driver does in turn, and whether the lamps are lit after it.
TEST(TruckContent, TheBrakeLightsLightWhileTheDriverBrakes) {
    test::ContentGame game;
    engine::Engine& engine = game.engine;
    engine::save_store().set_int("MSheep", 1);
    engine::save_store().set_int("SLevel", 1);
    ASSERT_TRUE(engine.load_scene("Gameplay"));
    engine.frames(2, 1.0 / 60.0);
    engine::Node* truck = engine.find("Truck");
    ASSERT_NE(truck, nullptr);
    const auto& lights = truck->get<engine::BrakeLights>();
    const engine::MeshRenderer& lamp = truck->find_child("TaillightL")->get<engine::MeshRenderer>();
    const glm::vec4 unlit = lamp.color;
    auto& input = engine.system<engine::Input>();
    struct Step {
        const char* what;
        float vertical, brake, seconds;
        bool lit;
    };
    const Step steps[] = {
        {"standing, no input", 0, 0, 0.5f, false},
        {"driving forward", 1, 0, 3.0f, false},
        {"pulling back while rolling forward", -1, 0, 0.2f, true},
        {"letting go, coasting", 0, 0, 0.2f, false},
        {"the brake pedal", 0, 1, 0.2f, true},
        {"backing up from standstill", -1, 0, 4.0f, false},
    };
    for (const Step& s : steps) {
        input.set_axis_override("Vertical", s.vertical);
        input.set_axis_override("Brake", s.brake);
        engine.frames(static_cast<int>(s.seconds * 60.0f), 1.0 / 60.0);
        EXPECT_EQ(lights.lit(), s.lit) << s.what;
        if (s.lit)
            EXPECT_GT(lamp.color.r, 1.0f) << s.what << ": a lit lamp glows";
        else
            EXPECT_EQ(lamp.color, unlit) << s.what;
    }
}

}  // namespace
