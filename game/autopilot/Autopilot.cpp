#include "game/autopilot/Autopilot.h"

#include "engine/core/Log.h"
#include "game/state/Registration.h"
#include "engine/input/Input.h"
#include "engine/vehicles/HeliController.h"
#include "engine/physics/PathMover.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicles/VehicleController.h"
#include "game/autopilot/AutopilotRoute.h"
#include "game/heli/HeliPickup.h"
#include "game/missions/RiderController.h"
#include "game/missions/GameplayFlow.h"
#include "game/missions/WalkingAnimal.h"
#include "game/missions/HerdMission.h"
#include "game/missions/MissionTruck.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <vector>
#include <cmath>

namespace game {
namespace {

// Signed angle in degrees from the node's forward axis to the target, on the ground plane;
// positive when the target lies to the right.
float bearing(const engine::Node& from, const glm::vec3& target) {
    const glm::vec3 f = from.forward();
    const glm::vec3 d = target - from.position();
    float a = glm::degrees(std::atan2(d.x, d.z) - std::atan2(f.x, f.z));
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

float ground_distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

struct Controls {
    float horizontal = 0, vertical = 0, brake = 0, lift = 0;
};

class Pilot {
public:
    explicit Pilot(engine::Engine& e) : engine_(e) {}

    // One decision per frame; false with a reason when the level cannot be played.
    bool steer(std::string& why) {
        if (!route_) {
            route_ = engine_.find_component<AutopilotRoute>();
            if (route_) collect_animals();
        }
        AutopilotRoute* route = route_.try_get();
        if (!route) {
            // The mission script brings the level up at its start-up: give it a few frames.
            if (++frames_without_route_ <= kRouteGraceFrames) return true;
            why = "the level has no autopilot route";
            return false;
        }
        Controls c;
        if (!heli_ && !route->heli_path.empty()) heli_ = engine_.find_component<engine::HeliController>();
        if (engine::HeliController* heli = heli_.try_get()) {
            c = fly(*route, heli->node());
            mode_ = "flying";
        } else if (engine::Behaviour* animal = walked_animal()) {
            c = walk(*route, animal->node());
            mode_ = "walking";
        } else {
            if (!truck_) truck_ = engine_.find_component<engine::VehicleController>();
            if (engine::VehicleController* truck = truck_.try_get()) {
                const auto* body = truck->node().find<engine::Rigidbody>();
                mode_ = body && body->is_kinematic ? "parked in a bay" : "driving";
                c = drive(*route, *truck);
            }
        }
        auto& input = engine_.system<engine::Input>();
        input.set_axis_override("Horizontal", c.horizontal);
        input.set_axis_override("Vertical", c.vertical);
        input.set_axis_override("Brake", c.brake);
        if (heli_) input.set_axis_override("Lift", c.lift);
        return true;
    }

    // What the pilot does now: driving, parked in a bay, walking, flying ("" before a route).
    const char* mode() const { return mode_; }

    void release() {
        auto& input = engine_.system<engine::Input>();
        for (const char* axis : {"Horizontal", "Vertical", "Brake", "Lift"}) input.clear_axis_override(axis);
    }

private:
    const char* mode_ = "";
    // The level's walkable animals and mounts, looked up once: scanning the scene every frame
    // would cost more than the frame itself.
    void collect_animals() {
        animals_.clear();
        for (engine::Component* c : engine_.ordered_components())
            if (dynamic_cast<WalkingAnimal*>(c) || dynamic_cast<RiderController*>(c))
                animals_.emplace_back(static_cast<engine::Behaviour*>(c));
    }

    engine::Behaviour* walked_animal() const {
        for (const auto& a : animals_)
            if (engine::Behaviour* h = a.try_get(); h && h->is_active_and_enabled()) return h;
        return nullptr;
    }

    // The waypoints of the animal walked now: the level's one animal path, or in a herd level
    // the path of the how-many-th animal this is.
    std::vector<const engine::Node*> animal_waypoints(AutopilotRoute& route, engine::Node& animal) {
        std::vector<const engine::Node*> points;
        if (route.herd_paths.length() == 0) {
            for (int i = 0; i < route.animal_path.length(); ++i) points.push_back(&*route.animal_path[i]);
            return points;
        }
        if (walked_node_ != &animal) {
            walked_node_ = &animal;
            ++herd_walk_;
            animal_index_ = 0;
        }
        if (herd_walk_ < route.herd_paths.length()) {
            const engine::Node& path = *route.herd_paths[herd_walk_];
            for (std::size_t i = 0; i < path.child_count(); ++i) points.push_back(&path.child(i));
        }
        return points;
    }

    // Whether the animal stands on the truck's bed or its ramp: within the sides' line, behind the cab.
    bool on_truck_bed(const engine::Node& animal) {
        if (!truck_) truck_ = engine_.find_component<engine::VehicleController>();
        const engine::VehicleController* truck = truck_.try_get();
        if (!truck) return false;
        const glm::vec3 local = glm::inverse(truck->node().world_matrix()) * glm::vec4(animal.position(), 1.0f);
        return std::abs(local.x) < 1.2f && local.z > -5.5f && local.z < 1.2f && local.y > -1.5f;
    }

    Controls walk(AutopilotRoute& route, engine::Node& animal) {
        const std::vector<const engine::Node*> points = animal_waypoints(route, animal);
        const int count = static_cast<int>(points.size());
        while (animal_index_ < count && ground_distance(animal.position(), points[animal_index_]->position()) < route.animal_radius)
            ++animal_index_;
        if (animal_index_ >= count) return {};
        const float a = bearing(animal, points[animal_index_]->position());
        Controls c;
        // On the truck's bed a waypoint behind is backed to: turning round on the spot would
        // swing the animal's body into the bed's sides (it backs down the ramp instead).
        if (std::abs(a) > 120.0f && on_truck_bed(animal)) {
            c.vertical = -1.0f;
            return c;
        }
        if (std::abs(a) > 6.0f) c.horizontal = a > 0 ? 1.0f : -1.0f;
        if (std::abs(a) < 35.0f) c.vertical = 1.0f;
        return c;
    }

    Controls drive(AutopilotRoute& route, engine::VehicleController& truck) {
        engine::Node& node = truck.node();
        auto* body = node.find<engine::Rigidbody>();
        if (body && body->is_kinematic) {  // held in a bay: that bay is done with
            if (engine::Node* bay = nearest_bay(node, kBayReach)) bays_done_.emplace_back(bay);
            return {};
        }
        while (truck_index_ < route.truck_path.length() &&
               ground_distance(node.position(), route.truck_path[truck_index_]->position()) < route.truck_radius)
            ++truck_index_;
        Controls c;
        if (engine::Node* bay = bay_ahead(node)) return park(truck, *bay);
        if (truck_index_ >= route.truck_path.length()) {
            c.brake = 1.0f;
            return c;
        }
        const glm::vec3 target = route.truck_path[truck_index_]->position();
        const float a = bearing(node, target);
        c.horizontal = std::clamp(a / 25.0f, -1.0f, 1.0f);
        const bool last = truck_index_ + 1 == route.truck_path.length();
        float want = last ? route.arrive_speed : route.cruise_speed;
        if (std::abs(a) > 50.0f) want = std::min(want, 10.0f);
        if (traffic_ahead(node, truck.speed_kmh())) want = 0.0f;  // let the car by: touching it fails the level
        const float speed = truck.speed_kmh();
        if (want == 0.0f) {
            c.brake = speed > 0.5f ? 1.0f : 0.0f;
        } else if (speed < want) {
            c.vertical = std::clamp((want - speed) / 8.0f + 0.3f, 0.3f, 1.0f);
        } else if (speed > want + 4.0f) {
            c.brake = std::clamp((speed - want) / 10.0f, 0.2f, 1.0f);
        }
        return c;
    }

    // A traffic car close in front of the truck.
    bool traffic_ahead(const engine::Node& truck, float speed_kmh) const {
        for (engine::Node* car : engine_.find_all_with_tag("traffic")) {
            // A car that stands waits for the truck (its sensor sees it): the truck goes first.
            const engine::Node* mover = car->parent();
            const auto* path = mover ? mover->find<engine::PathMover>() : nullptr;
            if (!path || path->paused()) continue;
            const float d = ground_distance(truck.position(), car->position());
            if (d < kTrafficGap && std::abs(bearing(truck, car->position())) < 35.0f) return true;
            // Or where both will be in the next two seconds, at their present speeds.
            for (float t = 0.5f; t <= 2.0f; t += 0.5f) {
                const glm::vec3 car_then = car->position() + car->forward() * (path->speed / 3.6f) * t;
                const glm::vec3 truck_then = truck.position() + truck.forward() * (speed_kmh / 3.6f) * t;
                if (ground_distance(car_then, truck_then) < kTrafficClearance) return true;
            }
        }
        return false;
    }
    static constexpr float kTrafficGap = 13.0f;       // m
    static constexpr float kTrafficClearance = 5.0f;  // m between the two centres

    // A bay not parked in yet whose pad centre lies within `reach` of the truck.
    engine::Node* nearest_bay(const engine::Node& truck, float reach) const {
        engine::Node* best = nullptr;
        float best_distance = reach;
        for (const char* tag : {"parking", "park1"})
            for (engine::Node* bay : engine_.find_all_with_tag(tag)) {
                const float d = ground_distance(truck.position(), bay->position());
                if (d < best_distance && !bay_done(*bay)) {
                    best = bay;
                    best_distance = d;
                }
            }
        return best;
    }

    bool bay_done(const engine::Node& bay) const {
        return std::any_of(bays_done_.begin(), bays_done_.end(), [&](const engine::Ref<engine::Node>& r) { return r == &bay; });
    }

    // A bay close by and in front: the truck parks in it before it follows the route on.
    engine::Node* bay_ahead(const engine::Node& truck) const {
        engine::Node* bay = nearest_bay(truck, kBayReach);
        if (!bay || std::abs(bearing(truck, bay->position())) > 70.0f) return nullptr;
        return bay;
    }

    // Drives slowly at the pad's centre and stops there, as a player does for the bay hint.
    Controls park(engine::VehicleController& truck, engine::Node& bay) {
        const engine::Node& node = truck.node();
        Controls c;
        const float distance = ground_distance(node.position(), bay.position());
        // Onto the pad along its length: aim a little ahead on its long axis, never past the centre.
        glm::vec3 axis = bay.right();
        axis = glm::normalize(glm::vec3(axis.x, 0.0f, axis.z));
        if (glm::dot(axis, node.forward()) < 0.0f) axis = -axis;
        const float along = glm::dot(node.position() - bay.position(), axis);
        const glm::vec3 aim = bay.position() + axis * std::min(along + kLookAhead, 0.0f);
        c.horizontal = std::clamp(bearing(node, distance < kStopShort ? bay.position() : aim) / 20.0f, -1.0f, 1.0f);
        const float want = distance < kStopShort ? 0.0f : std::clamp(distance * 1.5f, 8.0f, 10.0f);
        const float speed = truck.speed_kmh();
        if (speed < want)
            c.vertical = std::clamp((want - speed) / 8.0f + 0.3f, 0.3f, 1.0f);
        else if (speed > want + 1.0f || want == 0.0f)
            c.brake = 1.0f;
        return c;
    }

    static constexpr float kBayReach = 16.0f;  // m from a pad's centre where parking begins
    static constexpr float kLookAhead = 5.0f;  // m ahead on the pad's axis that the truck aims at
    static constexpr float kStopShort = 1.2f;  // m before the centre where the truck brakes

    // The helicopter: turn towards the next waypoint, fly at it nose first (slowing as it
    // nears) and climb or sink to its height; the last waypoint is held.
    Controls fly(AutopilotRoute& route, engine::Node& heli) {
        const auto reached = [&](const glm::vec3& p) {
            return ground_distance(heli.position(), p) < route.heli_radius && std::abs(heli.position().y - p.y) < 1.5f;
        };
        while (heli_index_ + 1 < route.heli_path.length() && reached(route.heli_path[heli_index_]->position()))
            ++heli_index_;
        if (heli_index_ >= route.heli_path.length()) return {};
        const glm::vec3 target = route.heli_path[heli_index_]->position();
        Controls c;
        const float dy = target.y - heli.position().y;
        c.lift = std::clamp(dy / 2.5f, -1.0f, 1.0f);
        const float distance = ground_distance(heli.position(), target);
        if (distance < route.heli_radius * 0.5f) return c;  // over the point: only the height
        const float a = bearing(heli, target);
        c.horizontal = std::clamp(a / 30.0f, -1.0f, 1.0f);
        // Forward only once roughly facing the point, and gently close to it.
        if (std::abs(a) < 45.0f) c.vertical = std::clamp(distance / 25.0f, 0.15f, 1.0f) * (1.0f - std::abs(a) / 45.0f);
        // Far below the next height, climb first so nothing on the way is hit.
        if (dy > 6.0f) c.vertical = std::min(c.vertical, 0.3f);
        return c;
    }

    static constexpr int kRouteGraceFrames = 10;
    engine::Engine& engine_;
    engine::Ref<AutopilotRoute> route_;
    engine::Ref<engine::VehicleController> truck_;
    engine::Ref<engine::HeliController> heli_;
    std::vector<engine::Ref<engine::Behaviour>> animals_;
    std::vector<engine::Ref<engine::Node>> bays_done_;
    int frames_without_route_ = 0;
    int truck_index_ = 0;
    int animal_index_ = 0;
    int heli_index_ = 0;
    engine::Ref<engine::Node> walked_node_;  // the herd animal walked last
    int herd_walk_ = -1;                     // how many herd animals were walked before it
};

bool panel_up(const engine::Ref<engine::Node>& panel) {
    const engine::Node* n = panel.try_get();
    return n && n->active_in_hierarchy();
}

// The success panels of a helicopter level: those of its pick-up and drop-off triggers,
// active or not (the drop-off comes on only after the pick-up).
std::vector<engine::Ref<engine::Node>> heli_success_panels(engine::Engine& engine) {
    std::vector<engine::Ref<engine::Node>> panels;
    for (engine::Component* c : engine.ordered_components())
        if (auto* p = dynamic_cast<HeliPickup*>(c); p && p->success.try_get()) panels.emplace_back(&*p->success);
    return panels;
}

}  // namespace

AutopilotResult run_autopilot(engine::Engine& engine, double max_game_seconds, const std::function<void()>& frame) {
    AutopilotResult result;
    Pilot pilot(engine);
    const double start = engine.time();
    const double start_unscaled = engine.unscaled_time();
    const std::string scene = engine.scene() ? engine.scene()->name() : "";
    engine::Ref<GameplayFlow> mood_ref(engine.find_component<GameplayFlow>());
    engine::Ref<HerdMission> herd_ref(engine.find_component<HerdMission>());
    const auto heli_success = heli_success_panels(engine);
    double frames_run = 0;
    std::string last_mode;
    for (;;) {
        if (std::any_of(heli_success.begin(), heli_success.end(), panel_up)) {
            result.completed = true;
            break;
        }
        if (!mood_ref) {
            mood_ref = engine.find_component<GameplayFlow>();
            herd_ref = engine.find_component<HerdMission>();
        }
        GameplayFlow* mood = mood_ref.try_get();
        HerdMission* herd = herd_ref.try_get();  // the herd mission has end panels of its own
        if ((mood && panel_up(mood->levelcomplete)) || (herd && panel_up(herd->level_complete))) {
            result.completed = true;
            break;
        }
        if ((mood && panel_up(mood->levelfaild)) || (herd && panel_up(herd->level_fail))) {
            result.why = "the level failed";
            break;
        }
        if (engine.time_scale() == 0.0) {
            result.why = "the game stopped (time up or paused) without a level-complete panel";
            break;
        }
        if (engine.time() - start >= max_game_seconds) {
            result.why = fmt::format("no level-complete panel after {} s of play", max_game_seconds);
            break;
        }
        // Slowed game time (or a frame time of no length) still ends the run.
        if (engine.unscaled_time() - start_unscaled >= 10 * max_game_seconds + 1 ||
            ++frames_run > 6000 * (max_game_seconds + 1)) {
            result.why = fmt::format("no level-complete panel after {:.0f} s of real time", 10 * max_game_seconds + 1);
            break;
        }
        if (!engine.scene() || engine.scene()->name() != scene) {
            result.why = "the scene changed during the autopilot";
            break;
        }
        if (!pilot.steer(result.why)) break;
        if (std::string(pilot.mode()) != last_mode) {
            last_mode = pilot.mode();
            // Where a level's time goes: each part of the play and when it began.
            engine::Log::infof("autopilot: {} from {:.1f} s", last_mode, engine.time() - start);
        }
        frame();
    }
    pilot.release();
    result.game_seconds = engine.time() - start;
    return result;
}

AT_REGISTER_AS(AutopilotRoute, "AutopilotRoute", s) {
    s.field("truck_path", &AutopilotRoute::truck_path);
    s.field("animal_path", &AutopilotRoute::animal_path);
    s.field("herd_paths", &AutopilotRoute::herd_paths);
    s.field("truck_radius", &AutopilotRoute::truck_radius);
    s.field("animal_radius", &AutopilotRoute::animal_radius);
    s.field("cruise_speed", &AutopilotRoute::cruise_speed);
    s.field("arrive_speed", &AutopilotRoute::arrive_speed);
    s.field("heli_path", &AutopilotRoute::heli_path);
    s.field("heli_radius", &AutopilotRoute::heli_radius);
}

}  // namespace game
