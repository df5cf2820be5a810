/*
 * Recolours a set of lamps to match a vehicle's braking: their own colours are stored at start,
 * and late_update then touches the renderers only when the braking state changes.
 */
#include "engine/vehicles/BrakeLights.h"

#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicles/VehicleController.h"

namespace engine {

void BrakeLights::start() {
    for (Node* n = &node(); n && !vehicle_; n = n->parent()) vehicle_ = n->find<VehicleController>();
    unlit_.clear();
    for (const auto& ref : lights.items()) {
        const Node* lamp = ref.try_get();
        const MeshRenderer* r = lamp ? lamp->find<MeshRenderer>() : nullptr;
        // A missing lamp or renderer still gets an entry, so that unlit_[i] belongs to lights[i]
        // when show restores the colours.
        unlit_.push_back(r ? r->color : glm::vec4(1.0f));
    }
}

void BrakeLights::late_update() {
    const bool braking = vehicle_ && vehicle_->braking();
    if (braking != lit_) show(braking);
}

void BrakeLights::show(bool lit) {
    lit_ = lit;
    const auto& refs = lights.items();
    for (std::size_t i = 0; i < refs.size() && i < unlit_.size(); ++i)
        if (const Node* lamp = refs[i].try_get())
            if (auto* r = lamp->find<MeshRenderer>()) r->color = lit ? lit_color : unlit_[i];
}

AT_REGISTER(BrakeLights, s) {
    s.field("lights", &BrakeLights::lights);
    s.field("lit_color", &BrakeLights::lit_color);
}

}  // namespace engine
