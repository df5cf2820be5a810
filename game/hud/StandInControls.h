#pragma once
// A set of controls that stands in for others while it is up: when its node comes up the nodes
// in `replaces` that were showing are hidden (they lay where these controls lie, or did the same
// job), and when it goes they come back. A scene that is ending leaves them as they are.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <vector>

namespace game {

class StandInControls : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> replaces;

    void on_enable() override;
    void on_disable() override;

private:
    std::vector<engine::Ref<engine::Node>> hidden_;
};

}  // namespace game
