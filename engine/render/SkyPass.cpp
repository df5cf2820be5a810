#include "engine/render/RenderGpu.h"

#include "engine/render/Camera.h"
#include "engine/render/ShaderSources.h"

#include <glm/gtc/type_ptr.hpp>

namespace engine {

// The sky over the pixels that the opaque meshes left: a camera with fog gets a gradient from
// its fog colour at the horizon to its sky colour overhead and the sun's glow; without fog the
// sky stays the plain cleared colour, as it does at a quality without the gradient.
void Renderer::Gpu::draw_sky(const FrameView& f) {
    const Camera& camera = *f.camera;
    if (!camera.fog || !f.sky_gradient) return;
    if (!sky.id()) {
        sky.build("sky", shader_source::sky_vert, shader_source::sky_frag);
        sky_u = {sky.uniform("u_inverse_view_projection"), sky.uniform("u_camera_position"), sky.uniform("u_horizon"),
                 sky.uniform("u_zenith"), sky.uniform("u_to_sun"), sky.uniform("u_sun_color")};
        if (!upscale_vao) glGenVertexArrays(1, &upscale_vao);
    }
    sky.use();
    const glm::mat4 inverse = glm::inverse(f.view_projection);
    glUniformMatrix4fv(sky_u.inverse_view_projection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(sky_u.camera_position, 1, glm::value_ptr(f.eye));
    glUniform3f(sky_u.horizon, camera.fog_color.r, camera.fog_color.g, camera.fog_color.b);
    glUniform3f(sky_u.zenith, camera.clear_color.r, camera.clear_color.g, camera.clear_color.b);
    const glm::vec3 to_sun = -f.light_dir;
    glUniform3fv(sky_u.to_sun, 1, glm::value_ptr(to_sun));
    glUniform3fv(sky_u.sun_color, 1, glm::value_ptr(f.light_colour));
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(upscale_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

}  // namespace engine
