#pragma once
// What one frame is drawn with: the camera's view and its culling planes, the main light and
// the part of the view the shadow map covers.
#include "engine/render/Renderer.h"

#include <glm/glm.hpp>

#include <array>

namespace engine {

class Camera;
class Light;

namespace render_detail {

// Casters further than this behind the shadowed area (towards the light) still cast.
constexpr float kShadowCasterMargin = 60.0f;

struct Plane {
    glm::vec3 n;
    float d;
};

// The six planes bounding the view of a view-projection matrix, facing inwards.
std::array<Plane, 6> frustum_planes(const glm::mat4& m);
bool sphere_visible(const std::array<Plane, 6>& planes, const glm::vec3& c, float r);
// Whether a caster's shadow (its sphere swept along the light) can reach the volume the planes
// bound: not if the sphere lies outside one plane and the light carries it further away.
bool shadow_may_reach(const std::array<Plane, 6>& planes, const glm::vec3& c, float r, const glm::vec3& light_dir);

// The light's view of the shadowed area: a box around the near part of the camera's view,
// its centre snapped to whole shadow-map texels so shadows do not shimmer as the camera moves.
struct ShadowView {
    glm::mat4 light_view{1.0f};
    glm::mat4 view_projection{1.0f};
    glm::vec3 centre{0.0f};  // in light view space
    float radius = 0.0f;
    float distance = 0.0f;  // shadows end this far from the camera
};

ShadowView fit_shadow(const Camera& camera, float aspect, const glm::vec3& light_dir, float distance, int map_size);

// What one frame is drawn with: the camera's view, the light and the shadow map's view.
struct FrameView {
    const Camera* camera = nullptr;
    glm::mat4 view_projection{1.0f};
    std::array<Plane, 6> planes{};
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    float pixels_per_unit = 1.0f;  // screen pixels per metre at one metre in front of the camera
    glm::vec3 light_dir{0.0f, -1.0f, 0.0f};
    glm::vec3 light_colour{1.0f};
    glm::vec3 ambient{0.5f};
    bool shadows = false;
    float shadow_strength = 0.0f;
    ShadowView shadow;
    std::array<Plane, 6> shadowed{};  // the view up to the shadow distance
    int shadow_map_size = 0;
    bool per_vertex_light = false;
    bool sky_gradient = true;
    float time = 0.0f;  // scaled seconds: moving water
    bool medium_surfaces = false;  // surfaces from the nearest mipmap level only
};

FrameView frame_view(const Camera& camera, const Light* light, int width, int height, bool shadows_allowed,
                     const RenderSettings& settings);

}  // namespace render_detail
}  // namespace engine
