#include "game/fx/Puffs.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/vehicles/VehicleController.h"
#include "game/state/Registration.h"

#include <algorithm>

namespace game {

bool Puffs::wanted() const {
    const engine::Engine* e = node().engine();
    const auto* r = e ? e->find_system<engine::Renderer>() : nullptr;
    return r && (at_low || r->quality() != engine::RenderQuality::Low);
}

void Puffs::start() {
    for (engine::Node* n = &node(); n && !vehicle_; n = n->parent()) vehicle_ = n->find<engine::VehicleController>();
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
    if (pool_.empty()) start();
    const auto dt = static_cast<float>(engine::Time::delta_time());
    if (dt <= 0.0f) return;
    for (Puff& p : pool_) {
        if (p.age < 0.0f) continue;
        p.age += dt;
        if (p.age >= life) {
            p.age = -1.0f;
            p.node->set_active(false);
            continue;
        }
        const float t = p.age / std::max(life, 1e-3f);
        p.node->set_position(p.node->position() + drift * dt);
        p.node->local_scale = glm::vec3(start_size + (end_size - start_size) * t);
        p.renderer->color = {color.r, color.g, color.b, color.a * (1.0f - t)};
    }
    const bool busy = vehicle_ && std::abs(vehicle_->engine_force()) > 0.0f;
    const float every = 1.0f / std::max(0.1f, busy ? busy_rate : rate);
    due_ -= dt;
    if (due_ > 0.0f) return;
    due_ += every;
    due_ = std::max(due_, 0.0f);
    for (Puff& p : pool_) {
        if (p.age >= 0.0f) continue;
        p.age = 0.0f;
        p.node->set_position(node().position());
        p.node->local_scale = glm::vec3(start_size);
        p.renderer->color = color;
        p.node->set_active(true);
        break;
    }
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
}

}  // namespace game
