/*
 * Turns a node's pose and the lens settings into matrices, and converts between world points and
 * window pixels. Enabling the camera enters it in the engine's RenderScene, which main() asks for
 * the drawing one; disabling or destroying it takes it out. world_to_screen and
 * screen_point_to_ray apply the same matrices in opposite directions, so their pixel conventions
 * must change together.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderScene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

Camera::~Camera() {
    if (scene_) scene_->remove(*this);
}

void Camera::on_enable() {
    if (Engine* e = node().engine()) RenderScene::of(*e).add(*this);
}

void Camera::on_disable() {
    if (scene_) scene_->remove(*this);
}

Camera* Camera::main() {
    Engine* e = Engine::current_or_null();
    if (!e) return nullptr;
    const auto* scene = e->find_system<RenderScene>();
    return scene ? scene->active_camera() : nullptr;
}

glm::mat4 Camera::view_matrix() const {
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), node().position()) * glm::mat4_cast(node().rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    // Left-handed: camera space +Z goes into the screen, as in our world.
    const float n = std::max(near, 1e-4f);
    // Keeps far beyond near so the depth range never collapses: near 0.3 with far 0 gives 0.3003.
    const float f = std::max(far, n * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fov, 1.0f, 179.0f)), std::max(aspect, 1e-4f), n, f);
}

glm::vec3 Camera::world_to_screen(const glm::vec3& world, glm::vec2 screen) const {
    const glm::vec4 view = view_matrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projection_matrix(screen.x / std::max(screen.y, 1.0f)) * view;
    // For this projection w is the depth along the view, so a point level with the camera would
    // divide by almost zero; it gets pixel 0, 0.
    if (std::abs(clip.w) < 1e-6f) return {0.0f, 0.0f, view.z};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // At 1280x720, ndc (0.5, 0.5) becomes pixel (960, 180); y is flipped because pixels count
    // downwards.
    return {(ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y, view.z};
}

Ray Camera::screen_point_to_ray(glm::vec2 pixel, glm::vec2 screen) const {
    const glm::vec2 ndc{pixel.x / std::max(screen.x, 1.0f) * 2.0f - 1.0f,
                        1.0f - pixel.y / std::max(screen.y, 1.0f) * 2.0f};
    const glm::mat4 inv = glm::inverse(view_projection(screen.x / std::max(screen.y, 1.0f)));
    // The same pixel on the near plane (-1) and the far plane (1). The ray therefore starts on the
    // near plane, not at the node.
    glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
    // The inverse projection leaves w different from 1; dividing by it gives world positions.
    a /= a.w;
    b /= b.w;
    return {glm::vec3(a), glm::normalize(glm::vec3(b - a))};
}

AT_REGISTER(Camera, s) {
    s.field("fov", &Camera::fov);
    s.field("near", &Camera::near);
    s.field("far", &Camera::far);
    s.field("depth", &Camera::depth);
    s.field("clear_color", &Camera::clear_color);
    s.field("fog", &Camera::fog);
    s.field("fog_color", &Camera::fog_color);
    s.field("fog_start", &Camera::fog_start);
    s.field("fog_end", &Camera::fog_end);
}

}  // namespace engine
