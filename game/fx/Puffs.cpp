/*
 * Recycles a fixed pool of sphere nodes: an entry with a negative age is idle and hidden, and one
 * aged zero or more is in the air. Each update first ages, moves, grows and fades the live
 * entries, then decides whether one more may leave, testing ground, speed and countdown in that
 * order. The pool is built by start(), or later by update() if puffs were not wanted at start-up.
 * Disabling the component, or a drop to a quality where puffs are not wanted, sends the live
 * entries back to idle.
 */
#include "game/fx/Puffs.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Renderer.h"
#include "engine/vehicles/VehicleController.h"
#include "game/state/Registration.h"

#include <algorithm>
#include <cmath>

namespace game {

bool Puffs::wanted() const {
    const engine::Engine* e = node().engine();
    const auto* r = e ? e->find_system<engine::Renderer>() : nullptr;
    return r && (at_low || r->quality() != engine::RenderQuality::Low);
}

void Puffs::start() {
    // Climbs from this node towards the root and keeps the first vehicle found, so the nearest one
    // decides the busy rate.
    for (engine::Node* n = &node(); n && !vehicle_; n = n->parent()) vehicle_ = n->find<engine::VehicleController>();
    // update() calls start() again while the pool is empty; this test keeps a filled pool from
    // being built twice.
    if (!pool_.empty() || !wanted()) return;
    engine::Scene* scene = node().engine() ? node().engine()->scene() : nullptr;
    if (!scene) return;
    for (int i = 0; i < std::clamp(count, 0, 32); ++i) {
        engine::Node& n = scene->create_root(node().name() + " puff");
        auto& r = n.add<engine::MeshRenderer>("sphere", color);
        r.cast_shadows = false;
        n.set_active(false);
        pool_.push_back({&n, &r, -1.0f});
    }
}

void Puffs::update() {
    if (!wanted()) {
        hide_all();
        return;
    }
    // Covers a quality raised during play, when start() had returned without making spheres.
    if (pool_.empty()) start();
    const auto dt = static_cast<float>(engine::Time::delta_time());
    // A frame without time would divide by zero in the speed below.
    if (dt <= 0.0f) return;
    for (Puff& p : pool_) {
        if (p.age < 0.0f) continue;
        p.age += dt;
        if (p.age >= life) {
            p.age = -1.0f;
            p.node->set_active(false);
            continue;
        }
        // Halfway through the default 0.9 s life t is 0.5, so the size is 0.15 + 0.55 * 0.5 =
        // 0.425 and the alpha 0.225.
        const float t = p.age / std::max(life, 1e-3f);
        p.node->set_position(p.node->position() + drift * dt);
        p.node->local_scale = glm::vec3(start_size + (end_size - start_size) * t);
        p.renderer->color = {color.r, color.g, color.b, color.a * (1.0f - t)};
    }
    // Dust and spray: only over their ground, only while moving.
    const glm::vec3 here = node().position();
    // The first frame has no earlier position and counts as standing still. The position is stored
    // before the early returns below, so the speed covers one update even when no puff is due.
    const float speed = has_last_ ? glm::length(here - last_position_) / dt : 0.0f;
    last_position_ = here;
    has_last_ = true;
    if (surface != engine::Surface::None) {
        // over_surface() walks the scene's meshes and inverts matrices, so its answer is reused
        // for a quarter of a second.
        check_due_ -= dt;
        if (check_due_ <= 0.0f) {
            over_ = over_surface();
            check_due_ = 0.25f;
        }
        if (!over_) return;
    }
    if (min_speed > 0.0f && speed < min_speed) return;
    const bool busy = vehicle_ && std::abs(vehicle_->engine_force()) > 0.0f;
    const float every = 1.0f / std::max(0.1f, busy ? busy_rate : rate);
    due_ -= dt;
    if (due_ > 0.0f) return;
    // Adding the interval keeps the overshoot: at -0.02 with a third of a second between puffs,
    // the next comes in about 0.313 s. The clamp below drops a backlog after a long frame.
    due_ += every;
    due_ = std::max(due_, 0.0f);
    // Lets out the first idle sphere; if the whole pool is in the air, this turn passes without a
    // puff.
    for (Puff& p : pool_) {
        if (p.age >= 0.0f) continue;
        p.age = 0.0f;
        glm::vec3 at = node().position();
        if (spread > 0.0f) {
            const auto next = [this] {
                seed_ = seed_ * 1664525u + 1013904223u;
                // The upper 24 bits divided by 2^24 give 0 up to but not including 1, stretched
                // here to -1..1. The start points so fill a square reaching `spread` to each side.
                return static_cast<float>(seed_ >> 8) / 16777216.0f * 2.0f - 1.0f;
            };
            at += glm::vec3(next(), 0.0f, next()) * spread;
        }
        p.node->set_position(at);
        p.node->local_scale = glm::vec3(start_size);
        p.renderer->color = color;
        p.node->set_active(true);
        break;
    }
}

bool Puffs::over_surface() const {
    const engine::Engine* e = node().engine();
    const auto* scene = e ? e->find_system<engine::RenderScene>() : nullptr;
    if (!scene) return false;
    const glm::vec3 p = node().position();
    for (const engine::MeshRenderer* m : scene->meshes()) {
        if (m->surface != surface) continue;
        const auto kind = m->kind();
        if (!kind) continue;
        // The emitter in the mesh's own unit space: inside its footprint, at most 1.5 m above it.
        const glm::mat4 world = m->node().world_matrix();
        const glm::vec3 local = glm::vec3(glm::inverse(world) * glm::vec4(p, 1.0f));
        const bool round = *kind == engine::MeshKind::Cylinder;
        // A unit cylinder has radius 0.5, hence 0.25 for the squared distance; other kinds use a
        // square footprint.
        const bool inside = round ? local.x * local.x + local.z * local.z <= 0.25f
                                  : std::abs(local.x) <= 0.5f && std::abs(local.z) <= 0.5f;
        if (!inside) continue;
        // Carrying the local x and z back to world space gives the top's height under the emitter
        // on a tilted mesh too. A plane has its surface at local 0, the other kinds at 0.5.
        const float top = (world * glm::vec4(local.x, *kind == engine::MeshKind::Plane ? 0.0f : 0.5f, local.z, 1.0f)).y;
        if (p.y >= top - 0.6f && p.y <= top + 1.5f) return true;
    }
    return false;
}

int Puffs::visible() const {
    return static_cast<int>(std::count_if(pool_.begin(), pool_.end(), [](const Puff& p) { return p.age >= 0.0f; }));
}

void Puffs::hide_all() {
    for (Puff& p : pool_) {
        if (p.age < 0.0f) continue;
        p.age = -1.0f;
        p.node->set_active(false);
    }
}

void Puffs::on_disable() { hide_all(); }

void Puffs::on_destroy() { pool_.clear(); }

AT_REGISTER(Puffs, s) {
    s.field("count", &Puffs::count);
    s.field("rate", &Puffs::rate);
    s.field("busy_rate", &Puffs::busy_rate);
    s.field("life", &Puffs::life);
    s.field("drift", &Puffs::drift);
    s.field("start_size", &Puffs::start_size);
    s.field("end_size", &Puffs::end_size);
    s.field("color", &Puffs::color);
    s.field("at_low", &Puffs::at_low);
    s.field("surface", &Puffs::surface);
    s.field("min_speed", &Puffs::min_speed);
    s.field("spread", &Puffs::spread);
}

}  // namespace game
