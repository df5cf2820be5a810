/*
 * Turns a camera, an optional light and the render settings into the one FrameView that a frame is
 * drawn with. The camera part is filled in first; only when shadows are on does fit_shadow add the
 * light's matrices. Two plane sets come out, one for what is drawn and one for where shadows can
 * fall, and they differ only in the far plane at index 5. The sphere tests accept either set and
 * rely on its normals being unit length and facing inwards.
 */
#include "engine/render/FrameView.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine::render_detail {

std::array<Plane, 6> frustum_planes(const glm::mat4& m) {
    // glm stores columns first, so row i is gathered across the four columns. A point is inside
    // when -w <= x <= w, which makes row 3 plus or minus row 0 the two side planes; y and z work
    // alike.
    const auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const std::array<glm::vec4, 6> raw = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes{};
    for (std::size_t i = 0; i < 6; ++i) {
        const float len = glm::length(glm::vec3(raw[i]));
        // Dividing by the normal's length turns dot(n, p) + d into a distance in world units,
        // which can be compared with a radius.
        planes[i] = {glm::vec3(raw[i]) / len, raw[i].w / len};
    }
    return planes;
}

bool sphere_visible(const std::array<Plane, 6>& planes, const glm::vec3& c, float r) {
    for (const Plane& p : planes)
        if (glm::dot(p.n, c) + p.d < -r) return false;
    return true;
}

bool shadow_may_reach(const std::array<Plane, 6>& planes, const glm::vec3& c, float r, const glm::vec3& light_dir) {
    for (const Plane& p : planes)
        if (glm::dot(p.n, c) + p.d < -r && glm::dot(p.n, light_dir) <= 0.0f) return false;
    return true;
}

ShadowView fit_shadow(const Camera& camera, float aspect, const glm::vec3& light_dir, float distance, int map_size) {
    const float d = std::clamp(std::min(distance, camera.far), camera.near + 1.0f, 10000.0f);
    const float half_h = d * std::tan(glm::radians(std::clamp(camera.fov, 1.0f, 179.0f)) * 0.5f);
    const float half_w = half_h * aspect;
    // The sphere is centred halfway along the view and reaches its far corners: d = 40 with a 90
    // degree fov and aspect 1 gives sqrt(400 + 1600 + 1600) = 60. Turning the camera leaves it,
    // and so the texel size, unchanged.
    const float radius = std::sqrt(0.25f * d * d + half_h * half_h + half_w * half_w);
    const glm::vec3 world_centre = camera.node().position() + camera.node().forward() * (0.5f * d);

    // lookAt has no solution when up is parallel to the view direction, so a near-vertical light
    // uses Z.
    const glm::vec3 up = std::abs(light_dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    ShadowView v;
    v.light_view = glm::lookAtLH(glm::vec3(0.0f), light_dir, up);
    glm::vec3 c = glm::vec3(v.light_view * glm::vec4(world_centre, 1.0f));
    const float texel = 2.0f * radius / static_cast<float>(map_size);
    // With radius 64 and a 1024 map a texel is 0.125, so 10.3 snaps to 10.25.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    v.centre = c;
    v.radius = radius;
    v.distance = d;
    const glm::mat4 ortho = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                            c.z - radius - kShadowCasterMargin, c.z + radius);
    v.view_projection = ortho * v.light_view;
    return v;
}

FrameView frame_view(const Camera& camera, const Light* light, int width, int height, bool shadows_allowed,
                     const RenderSettings& settings) {
    FrameView f;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    f.camera = &camera;
    f.view_projection = camera.view_projection(aspect);
    f.planes = frustum_planes(f.view_projection);
    f.eye = camera.node().position();
    f.forward = camera.node().forward();
    if (settings.draw_distance_scale < 1.0f) {
        // A nearer far plane for culling only: the projection (and so the depth) stays the same.
        const float far = std::max(camera.far * settings.draw_distance_scale, camera.near + 1.0f);
        // A point z ahead of the eye gets far - z, which turns negative beyond the new limit.
        f.planes[5] = {-f.forward, glm::dot(f.forward, f.eye) + far};
    }
    f.per_vertex_light = settings.per_vertex_light;
    f.sky_gradient = settings.sky_gradient;
    f.pixels_per_unit =
        static_cast<float>(height) * 0.5f / std::tan(glm::radians(std::clamp(camera.fov, 1.0f, 179.0f)) * 0.5f);
    // With no light in the scene a soft default sun keeps shapes readable.
    f.light_dir = light ? light->direction() : glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
    f.light_colour = light ? glm::vec3(light->color) * light->intensity : glm::vec3(0.6f);
    f.ambient = light ? glm::vec3(light->ambient) : glm::vec3(0.5f);
    f.shadows = shadows_allowed && settings.shadow_map_size > 0 && light && light->shadows &&
                light->shadow_strength > 0.0f;
    if (f.shadows) {
        f.shadow_strength = std::clamp(light->shadow_strength, 0.0f, 1.0f);
        f.shadow_map_size = settings.shadow_map_size;
        f.shadow = fit_shadow(camera, aspect, f.light_dir, light->shadow_distance * settings.shadow_distance_scale,
                              settings.shadow_map_size);
        f.shadowed = f.planes;
        f.shadowed[5] = {-f.forward, glm::dot(f.forward, f.eye) + f.shadow.distance};
    }
    return f;
}

}  // namespace engine::render_detail
