#pragma once
// The speedometer of the driving screen: the truck's speed in km/h in its text, and a bar
// that fills with the speed up to the truck's top speed.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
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
    void update() override;

private:
    int shown_ = -1;
};

}  // namespace game
