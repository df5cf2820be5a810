#pragma once
// Starts the analytics service: asks it to check its dependencies at start-up and turns the
// analytics switch on when the answer (on a later frame) is "available".
#include "engine/core/Behaviour.h"

#include <string>

namespace game {

class AnalyticsHandler : public engine::Behaviour {
public:
    bool firebaseInitialized = false;
    void start() override;
    // The service's answer.
    void on_dependency_status(const std::string& status);
};

}  // namespace game
