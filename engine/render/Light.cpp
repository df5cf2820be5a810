/*
 * Enters a light into its engine's RenderScene while it is enabled, and exposes its fields to the
 * registry. Both on_disable and the destructor leave through scene_, so a light that is in no
 * scene skips the removal.
 */
#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderScene.h"

namespace engine {

Light::~Light() {
    if (scene_) scene_->remove(*this);
}

void Light::on_enable() {
    if (Engine* e = node().engine()) RenderScene::of(*e).add(*this);
}

void Light::on_disable() {
    if (scene_) scene_->remove(*this);
}

glm::vec3 Light::direction() const { return glm::normalize(node().forward()); }

AT_REGISTER(Light, s) {
    s.field("color", &Light::color);
    s.field("intensity", &Light::intensity);
    s.field("ambient", &Light::ambient);
    s.field("shadows", &Light::shadows);
    s.field("shadow_strength", &Light::shadow_strength);
    s.field("shadow_distance", &Light::shadow_distance);
}

}  // namespace engine
