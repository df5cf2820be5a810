/*
 * Asks the analytics service for its dependency status and, on "available", enables collection and
 * opens the switch that event senders test. Any other status is logged and leaves both flags as
 * they were.
 */
#include "game/ads/Vex_AnalyticsHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/platform/Analytics.h"
#include "game/ads/Vex_AdIDs.h"

namespace game {

void Vex_AnalyticsHandler::start() {
    engine::Ref<Vex_AnalyticsHandler> self(this);
    // The Ref lets a late answer be ignored if the handler is gone.
    engine::Analytics::check_dependencies([self](const std::string& status) {
        if (auto* handler = self.try_get()) handler->OnDependencyStatus(status);
    });
}

void Vex_AnalyticsHandler::OnDependencyStatus(const std::string& status) {
    if (status == "available") {
        engine::Log::info("Enabling data collection.");
        // Collection goes on before the switch.
        engine::Analytics::set_collection_enabled(true);
        firebaseInitialized = true;
        Vex_AdIDs::Check_Analytics = true;
    } else {
        engine::Log::errorf("Could not resolve all analytics dependencies: {}", status);
    }
}

AT_REGISTER(Vex_AnalyticsHandler, s) { s.op("OnDependencyStatus", &Vex_AnalyticsHandler::OnDependencyStatus); }

}  // namespace game
