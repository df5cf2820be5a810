/*
 * Checks how the analytics switch in app_run() follows the handler's start-up. Both tests first
 * clear the class state and the log, which are static and would carry over from an earlier test,
 * then run a one-node scene on their own Engine. One test steps frames until the switch comes on;
 * the other hands the handler a status itself.
 */
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/ads/AnalyticsEvents.h"
#include "game/state/AppRun.h"
#include "game/ads/AnalyticsHandler.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(AnalyticsSwitch, ComesOnOnlyAfterTheServiceAnswersAndDropsEarlierEvents) {
    ClassState::reset_all();
    Log::clear();
    Engine engine;
    auto scene = std::make_unique<Scene>("Boot");
    auto& handler = scene->create_root("Analytics").add<game::AnalyticsHandler>();
    engine.run_scene(std::move(scene));
    EXPECT_FALSE(game::app_run().analytics_on);

    engine.frame(1.0 / 60);  // start-up asks; the answer comes on a later frame
    EXPECT_FALSE(game::app_run().analytics_on);
    // An event raised now is dropped by its caller's switch test, not queued.
    if (game::app_run().analytics_on) game::log_analytics_event("early");

    // The answer arrives in this second frame, so the dropped event has to be tried above it.
    engine.frame(1.0 / 60);
    EXPECT_TRUE(game::app_run().analytics_on);
    EXPECT_TRUE(handler.firebaseInitialized);
    EXPECT_TRUE(Log::contains("Enabling data collection."));
    engine.frames(5, 1.0 / 60);
    EXPECT_FALSE(Log::contains("analytics: early"));
}

TEST(AnalyticsSwitch, StaysOffWhenTheServiceIsUnavailable) {
    ClassState::reset_all();
    Log::clear();
    Engine engine;
    auto scene = std::make_unique<Scene>("Boot");
    auto& handler = scene->create_root("Analytics").add<game::AnalyticsHandler>();
    engine.run_scene(std::move(scene));
    // No frame is stepped.
    handler.on_dependency_status("unavailable");
    EXPECT_FALSE(game::app_run().analytics_on);
    EXPECT_TRUE(Log::contains("unavailable"));
}

}  // namespace
