/*
 * Holds a traffic car back while a tagged body is in its trigger and lets it go when one leaves.
 * The trigger callbacks switch the path mover and the tires together, and every access to the car
 * goes through the parent node.
 */
#include "game/traffic/TrafficSensor.h"

#include "engine/core/Node.h"
#include "game/state/Registration.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PathMover.h"

namespace game {
namespace {

bool holds_the_car(const engine::Collider& other) {
    return other.node().compare_tag("Player") || other.node().compare_tag("traffic");
}

}  // namespace

// The sensor must sit directly below the car node; a sensor without a parent is reported as a
// content fault with its path.
engine::Node& TrafficSensor::car() const {
    engine::Node* car = node().parent();
    if (!car) engine::content_fault(fmt::format("traffic sensor \"{}\" has no parent car", node().path()));
    return *car;
}

void TrafficSensor::update() {
    // Only the heading survives: the car never tilts on slopes or after bumps.
    engine::Node& c = car();
    const glm::vec3 e = c.euler_angles();
    c.set_euler_angles({0.0f, e.y, 0.0f});
}

void TrafficSensor::on_trigger_stay(engine::Collider& other) {
    if (!holds_the_car(other)) return;
    // Stay may arrive repeatedly for one body, so both steps set a state instead of toggling it.
    for (auto& tire : _tires) tire->set_enabled(false);
    car().get<engine::PathMover>().pause();
}

void TrafficSensor::on_trigger_exit(engine::Collider& other) {
    if (!holds_the_car(other)) return;
    car().get<engine::PathMover>().resume();
    for (auto& tire : _tires) tire->set_enabled(true);
}

AT_REGISTER_AS(TrafficSensor, "trafficcontrold", s) { s.field("_tires", &TrafficSensor::_tires); }

}  // namespace game
