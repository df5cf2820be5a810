#pragma once
// Calls script operations when the scene starts, for content that must set something going
// without a script of its own (the level's countdown): entries as the buttons' listeners,
// "path#Type.operation[:arg]", run in order at start-up, after an optional delay.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace game {

class StartCalls : public engine::Behaviour {
public:
    engine::Array<std::string> on_start;
    float delay = 0;  // seconds of scaled time
    void start() override;
    void run();

private:
    engine::Routine after_delay();
};

}  // namespace game
