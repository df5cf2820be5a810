// The truck as the Gameplay scene loads it from content/: its engine sound is the node the
// prefab names, and a vehicle without that field stays silent.
#include "engine/audio/AudioSource.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/vehicles/VehicleController.h"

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

}  // namespace
