#pragma once
// Tells the driver that traffic is the danger: for the first seconds of a drive "Traffic: touching
// a car fails the level", and later "Car close!" while a moving traffic car is near the truck.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace game {

class TrafficWarning : public engine::Behaviour {
public:
    engine::Ref<engine::Node> truck;
    engine::Ref<engine::Node> driving;  // the truck's controls: warnings only while they are up
    engine::Ref<engine::Node> box;      // shown with a warning
    engine::Ref<engine::Text> label;
    float intro_seconds = 6.0f;  // of driving, at the start of the level
    float close = 16.0f;         // m from the truck

    void update() override;

    static constexpr const char* kIntro = "Traffic: touching a car fails the level";
    static constexpr const char* kClose = "Car close! Touching it fails the level";

private:
    float driven_ = 0.0f;  // seconds the driving controls have been up
};

}  // namespace game
