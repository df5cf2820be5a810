#pragma once
// Puffs: a few soft spheres that leave this node one after another, drift with `drift` (m/s in
// the world), grow from `start_size` to `end_size` and fade out over `life` seconds, then
// start again: a truck's exhaust, smoke from a chimney. `rate` puffs a second; with a vehicle
// on this node or above it, `busy_rate` while its engine pulls. The pool is `count` spheres,
// made at start-up as scene roots so they trail behind a moving vehicle.
//
// Dust and splashes are puffs too: with `surface` set they come only while the emitter is over
// ground of that surface (dust behind a wheel on dirt, spray where something meets water), with
// `min_speed` only while it moves at least that fast (m/s), and `spread` scatters where each
// one starts (m, across the ground), for spray over a pond.
//
// Cheap by design: nothing at all without a renderer (headless runs), and nothing at low
// quality unless `at_low` is set, so the two-core frame keeps its time.
#include "engine/core/Behaviour.h"
#include "engine/render/Surface.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {
class MeshRenderer;
class VehicleController;
}  // namespace engine

namespace game {

class Puffs : public engine::Behaviour {
public:
    int count = 6;
    float rate = 3.0f;
    float busy_rate = 8.0f;
    float life = 0.9f;
    glm::vec3 drift{0.0f, 1.2f, 0.0f};
    float start_size = 0.15f;
    float end_size = 0.7f;
    glm::vec4 color{0.42f, 0.42f, 0.44f, 0.45f};
    bool at_low = false;
    engine::Surface surface = engine::Surface::None;
    float min_speed = 0.0f;
    float spread = 0.0f;

    void start() override;
    void update() override;
    void on_disable() override;
    void on_destroy() override;

    // How many puffs are in the air now.
    int visible() const;

private:
    struct Puff {
        engine::Node* node = nullptr;
        engine::MeshRenderer* renderer = nullptr;
        float age = -1.0f;  // seconds; below 0 when waiting to be let out
    };
    bool wanted() const;
    // Whether the emitter stands over (or in, at most 1.5 m above) a mesh of `surface`.
    bool over_surface() const;
    void hide_all();

    std::vector<Puff> pool_;
    engine::VehicleController* vehicle_ = nullptr;
    float due_ = 0.0f;  // seconds until the next puff
    glm::vec3 last_position_{0.0f};
    bool has_last_ = false;
    float check_due_ = 0.0f;  // seconds until the ground is looked at again
    bool over_ = false;
    std::uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace game
