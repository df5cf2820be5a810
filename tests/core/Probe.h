/*
 * Writes lifecycle callbacks as "label.event" entries into one journal shared by all probes, so a
 * test can compare their order across nodes. Update callbacks are only counted, which keeps frames
 * from flooding the journal.
 */
#pragma once
// A behaviour that records every callback it gets, for the lifecycle tests.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

#include <string>
#include <vector>

namespace test {

// Entries stay until a test clears them, so one that compares the whole journal must start by
// emptying it.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public engine::Behaviour {
public:
    std::string label = "p";
    int updates = 0;
    int fixed_updates = 0;
    void awake() override { journal().push_back(label + ".awake"); }
    void on_enable() override { journal().push_back(label + ".enable"); }
    void on_disable() override { journal().push_back(label + ".disable"); }
    void start() override { journal().push_back(label + ".start"); }
    void update() override { ++updates; }
    void fixed_update() override { ++fixed_updates; }
    void on_destroy() override { journal().push_back(label + ".destroy"); }
    void on_trigger_enter(engine::Collider&) override { journal().push_back(label + ".trigger"); }
    void ping() { journal().push_back(label + ".ping"); }
};

}  // namespace test
