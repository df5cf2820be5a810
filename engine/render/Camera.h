#pragma once
// Camera: a view into the scene from its node, looking along the node's +Z with +Y up and
// +X to the right on screen. Of the enabled cameras on active nodes, the one with the
// highest depth draws. Registered "Camera":
//   fov (vertical, degrees), near, far, depth,
//   clear_color (the sky), fog, fog_color, fog_start, fog_end (linear fog by distance).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

class RenderScene;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
public:
    ~Camera() override;

    float fov = 60.0f;
    float near = 0.3f;
    float far = 1000.0f;
    int depth = 0;
    glm::vec4 clear_color{0.55f, 0.75f, 0.95f, 1.0f};
    bool fog = true;
    glm::vec4 fog_color{0.7f, 0.82f, 0.95f, 1.0f};
    float fog_start = 80.0f;
    float fog_end = 400.0f;

    void on_enable() override;
    void on_disable() override;

    // The camera that draws in the live engine, or nullptr.
    static Camera* main();

    // World to camera space: the camera at the origin looking along +Z (scale ignored).
    glm::mat4 view_matrix() const;
    // Camera space to clip space for a width / height aspect (OpenGL depth range -1..1).
    glm::mat4 projection_matrix(float aspect) const;
    glm::mat4 view_projection(float aspect) const { return projection_matrix(aspect) * view_matrix(); }
    // Window pixels (y down) and distance along the view; z < 0 when the point is behind.
    glm::vec3 world_to_screen(const glm::vec3& world, glm::vec2 screen) const;
    // The ray from the camera through a window pixel (y down).
    Ray screen_point_to_ray(glm::vec2 pixel, glm::vec2 screen) const;

private:
    friend class RenderScene;
    RenderScene* scene_ = nullptr;
};

}  // namespace engine
