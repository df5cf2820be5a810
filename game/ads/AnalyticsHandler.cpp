/*
 * Asks the analytics service for its dependency status at start and enables event collection if
 * the answer allows it.
 */
#include "game/ads/AnalyticsHandler.h"

#include "engine/core/Log.h"
#include "game/state/Registration.h"
#include "engine/platform/Analytics.h"
#include "game/state/AppRun.h"

namespace game {

void AnalyticsHandler::start() {
    // The answer may outlive this component, so the callback checks a Ref before calling the
    // handler.
    engine::Ref<AnalyticsHandler> self(this);
    engine::Analytics::check_dependencies([self](const std::string& status) {
        if (auto* handler = self.try_get()) handler->on_dependency_status(status);
    });
}

void AnalyticsHandler::on_dependency_status(const std::string& status) {
    // Only this exact text enables collection; any other status is logged and leaves both flags
    // unchanged.
    if (status == "available") {
        engine::Log::info("Enabling data collection.");
        engine::Analytics::set_collection_enabled(true);
        firebaseInitialized = true;
        app_run().analytics_on = true;
    } else {
        engine::Log::errorf("Could not resolve all analytics dependencies: {}", status);
    }
}

AT_REGISTER_AS(AnalyticsHandler, "Vex_AnalyticsHandler", s) {
    s.op("OnDependencyStatus", &AnalyticsHandler::on_dependency_status);
}

}  // namespace game
