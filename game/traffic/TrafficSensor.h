#pragma once
// The sensor in front of a traffic car (on a child of the car): while the truck ("Player")
// or another car ("traffic") stays inside, the car's path mover is paused and its wheel
// rotators stand still; when such a body leaves, the car drives on. Keeps the car upright.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class TrafficSensor : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Component>> _tires;  // the car's wheel rotators

    void update() override;
    void on_trigger_stay(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

private:
    engine::Node& car() const;
};

}  // namespace game
