// The shadow pass: the main light's depth map of the casters near the camera.
#include "engine/render/RenderGpu.h"

#include "engine/render/ShaderSources.h"

#include <glm/gtc/type_ptr.hpp>

#include <stdexcept>

namespace engine {

using namespace render_detail;

void Renderer::Gpu::shadow_map(int size) {
    if (size == shadow_size && shadow_tex) return;
    shadow_drawn_valid = false;
    if (!shadow_tex) glGenTextures(1, &shadow_tex);
    shadow_size = size;
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    // 16 bits of depth: millimetres over the light's box, at half the memory of 24.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!shadow_fbo) glGenFramebuffers(1, &shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the shadow map frame buffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Gpu::use_depth() {
    if (depth.id()) {
        depth.use();
        return;
    }
    depth.build("shadow", std::string(shader_source::instanced_mesh_vert) + shader_source::depth_vert, shader_source::depth_frag);
    depth_light_view_projection = depth.uniform("u_light_view_projection");
    bind_instances(depth, depth_instances);
    depth.use();
}

bool Renderer::Gpu::shadow_map_holds(const glm::mat4& light_view) const {
    if (!shadow_drawn_valid || light_view != shadow_drawn_view) return false;
    for (std::size_t k = 0; k < kMeshKinds; ++k) {
        const std::vector<Instance>& now = shadow_buckets[k];
        const std::vector<glm::mat4>& then = shadow_drawn[k];
        if (now.size() != then.size()) return false;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i].model != then[i]) return false;
    }
    return true;
}

void Renderer::Gpu::draw_shadow_map(const FrameView& f, Renderer::Stats& stats) {
    shadow_map(f.shadow_map_size);
    // Nothing in the map moved and the light looks the same way from the same place: the depth
    // drawn last time is still right (a parked truck, a menu's still scene).
    if (shadow_map_holds(f.shadow.view_projection)) {
        for (const auto& bucket : shadow_buckets) stats.shadow_instances += static_cast<int>(bucket.size());
        stats.shadow_map_kept = true;
        return;
    }
    shadow_drawn_view = f.shadow.view_projection;
    for (std::size_t k = 0; k < kMeshKinds; ++k) {
        shadow_drawn[k].clear();
        for (const Instance& i : shadow_buckets[k]) shadow_drawn[k].push_back(i.model);
    }
    shadow_drawn_valid = true;
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, shadow_size, shadow_size);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Closed meshes cast with their back faces (half the triangles, and lit faces never
    // shadow themselves); one-sided planes cast with both. The offset covers the rest.
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    use_depth();
    glUniformMatrix4fv(depth_light_view_projection, 1, GL_FALSE, glm::value_ptr(f.shadow.view_projection));
    for (std::size_t k = 0; k < kMeshKinds; ++k) {
        const std::size_t n = shadow_buckets[k].size();
        if (!n) continue;
        if (static_cast<MeshKind>(k) == MeshKind::Plane)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        const MeshGpu& mesh = mesh_gpu(mesh_index(k, MeshDetail::Low));
        stats.draw_calls += draw_instances(mesh, depth_instances, shadow_first[k], n);
        stats.shadow_instances += static_cast<int>(n);
        stats.triangles += static_cast<int>(n) * mesh.count / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
}

}  // namespace engine
