#pragma once
// The speedometer of the driving screen: the truck's speed in km/h in its text (negative while
// it reverses), a bar that fills with the speed up to the truck's top speed, and while it
// reverses an "R" beside it and the reverse beeper.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Image;
class Text;
class VehicleController;
}  // namespace engine

namespace game {

class Speedometer : public engine::Behaviour {
public:
    engine::Ref<engine::VehicleController> vehicle;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> bar;  // optional
    engine::Ref<engine::Text> gear;  // optional: "R" while reversing
    engine::Ref<engine::AudioSource> beeper;  // optional: loops while reversing
    void update() override;

    // Slower than this backwards counts as standing, not reversing.
    static constexpr float kReversingKmh = 0.8f;

private:
    int shown_ = 1 << 30;
    int reversing_ = -1;
};

}  // namespace game
