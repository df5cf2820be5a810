#include "game/autopilot/Autopilot.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicles/VehicleController.h"
#include "game/autopilot/AutopilotRoute.h"
#include "game/horse/RiderController.h"
#include "game/missions/WalkingAnimal.h"
#include "game/missions/GameplayFlow.h"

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
    float horizontal = 0, vertical = 0, brake = 0;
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
        if (engine::Behaviour* animal = walked_animal()) {
            c = walk(*route, animal->node());
        } else {
            if (!truck_) truck_ = engine_.find_component<engine::VehicleController>();
            if (engine::VehicleController* truck = truck_.try_get()) c = drive(*route, *truck);
        }
        auto& input = engine_.system<engine::Input>();
        input.set_axis_override("Horizontal", c.horizontal);
        input.set_axis_override("Vertical", c.vertical);
        input.set_axis_override("Brake", c.brake);
        return true;
    }

    void release() {
        auto& input = engine_.system<engine::Input>();
        for (const char* axis : {"Horizontal", "Vertical", "Brake"}) input.clear_axis_override(axis);
    }

private:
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

    Controls walk(AutopilotRoute& route, engine::Node& animal) {
        while (animal_index_ < route.animal_path.length() &&
               ground_distance(animal.position(), route.animal_path[animal_index_]->position()) < route.animal_radius)
            ++animal_index_;
        if (animal_index_ >= route.animal_path.length()) return {};
        const float a = bearing(animal, route.animal_path[animal_index_]->position());
        Controls c;
        if (std::abs(a) > 6.0f) c.horizontal = a > 0 ? 1.0f : -1.0f;
        if (std::abs(a) < 35.0f) c.vertical = 1.0f;
        return c;
    }

    Controls drive(AutopilotRoute& route, engine::VehicleController& truck) {
        engine::Node& node = truck.node();
        auto* body = node.find<engine::Rigidbody>();
        if (body && body->is_kinematic) return {};  // held in a bay
        while (truck_index_ < route.truck_path.length() &&
               ground_distance(node.position(), route.truck_path[truck_index_]->position()) < route.truck_radius)
            ++truck_index_;
        Controls c;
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
        const float speed = truck.speed_kmh();
        if (speed < want) {
            c.vertical = std::clamp((want - speed) / 8.0f + 0.3f, 0.3f, 1.0f);
        } else if (speed > want + 4.0f) {
            c.brake = std::clamp((speed - want) / 10.0f, 0.2f, 1.0f);
        }
        return c;
    }

    static constexpr int kRouteGraceFrames = 10;
    engine::Engine& engine_;
    engine::Ref<AutopilotRoute> route_;
    engine::Ref<engine::VehicleController> truck_;
    std::vector<engine::Ref<engine::Behaviour>> animals_;
    int frames_without_route_ = 0;
    int truck_index_ = 0;
    int animal_index_ = 0;
};

bool panel_up(const engine::Ref<engine::Node>& panel) {
    const engine::Node* n = panel.try_get();
    return n && n->active_in_hierarchy();
}

}  // namespace

AutopilotResult run_autopilot(engine::Engine& engine, double max_game_seconds, const std::function<void()>& frame) {
    AutopilotResult result;
    Pilot pilot(engine);
    const double start = engine.time();
    const std::string scene = engine.scene() ? engine.scene()->name() : "";
    engine::Ref<GameplayFlow> mood_ref(engine.find_component<GameplayFlow>());
    for (;;) {
        if (!mood_ref) mood_ref = engine.find_component<GameplayFlow>();
        GameplayFlow* mood = mood_ref.try_get();
        if (mood && panel_up(mood->levelcomplete)) {
            result.completed = true;
            break;
        }
        if (mood && panel_up(mood->levelfaild)) {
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
        if (!engine.scene() || engine.scene()->name() != scene) {
            result.why = "the scene changed during the autopilot";
            break;
        }
        if (!pilot.steer(result.why)) break;
        frame();
    }
    pilot.release();
    result.game_seconds = engine.time() - start;
    return result;
}

AT_REGISTER(AutopilotRoute, s) {
    s.field("truck_path", &AutopilotRoute::truck_path);
    s.field("animal_path", &AutopilotRoute::animal_path);
    s.field("truck_radius", &AutopilotRoute::truck_radius);
    s.field("animal_radius", &AutopilotRoute::animal_radius);
    s.field("cruise_speed", &AutopilotRoute::cruise_speed);
    s.field("arrive_speed", &AutopilotRoute::arrive_speed);
}

}  // namespace game
