// The lit pass: meshes sorted into instanced buckets, uploaded once, drawn lit and fogged.
#include "engine/render/RenderGpu.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderSources.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

using namespace render_detail;

// First step of the pass: fills the buckets that upload_instances packs and draw_meshes draws. A
// mesh can land in a shadow bucket, a lit bucket, both or neither. The shadow test comes before
// the view cull because a caster outside the view can still throw its shadow into it.
void Renderer::Gpu::collect(const std::vector<MeshRenderer*>& meshes_in_scene, const FrameView& f, Renderer::Stats& stats) {
    for (auto& b : buckets) b.clear();
    for (auto& b : shadow_buckets) b.clear();
    const ShadowView& sv = f.shadow;
    for (MeshRenderer* m : meshes_in_scene) {
        const auto kind = m->kind();
        if (!kind) continue;
        const auto k = static_cast<std::size_t>(*kind);
        const glm::mat4 model = m->node().world_matrix();
        const glm::vec3 centre(model[3]);
        // The columns' lengths are the scales along the mesh's axes. Taking the largest keeps the
        // sphere around an unevenly stretched mesh: scales 1, 2, 1 double the radius.
        const float scale = std::max(
            {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
        const float radius = this->radius[k] * scale;
        if (f.shadows && m->cast_shadows) {
            // Relative to the shadow box's centre in light space, where z grows along the light.
            // Only the side towards the light, negative z, is extended by the margin; a caster
            // beyond the far side cannot shade anything in the box.
            const glm::vec3 c = glm::vec3(sv.light_view * glm::vec4(centre, 1.0f)) - sv.centre;
            const float reach = sv.radius + radius;
            if (std::abs(c.x) <= reach && std::abs(c.y) <= reach && c.z <= reach &&
                c.z >= -(reach + kShadowCasterMargin) && shadow_may_reach(f.shadowed, centre, radius, f.light_dir))
                shadow_buckets[k].push_back({model, m->color});
        }
        if (!sphere_visible(f.planes, centre, radius)) {
            ++stats.culled;
            continue;
        }
        const float depth = glm::dot(centre - f.eye, f.forward);
        // Approximate radius in pixels: radius 1 at depth 20 with 360 pixels per unit gives 18.
        // When the eye's depth is within the radius, or the centre is behind it, the division
        // would be meaningless, so full detail is taken.
        const float on_screen = depth > radius ? radius / depth * f.pixels_per_unit : kFullDetailPixels;
        const MeshDetail detail = on_screen >= kFullDetailPixels     ? MeshDetail::Full
                                  : on_screen >= kMediumDetailPixels ? MeshDetail::Medium
                                                                     : MeshDetail::Low;
        // An odd number of negative scales makes the determinant negative and reverses the
        // triangles' winding; draw_meshes flips the front face for these buckets.
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
        // At low quality a mesh wholly beyond the shadow distance skips the shadow lookup.
        const bool unshadowed =
            f.per_vertex_light && (!f.shadows || glm::length(centre - f.eye) - radius > f.shadow.distance);
        // The surface rides in the model matrix's bottom row (always 0, 0, 0, 1 otherwise). Low
        // quality draws plain colours: on two cores the texture costs more than it gives.
        glm::mat4 drawn = model;
        // The first slot holds the surface's number and the second its repeats per metre, so a 4 m
        // repeat is stored as 0.25. The shadow instance pushed above keeps the plain matrix.
        if (m->surface != Surface::None && !f.per_vertex_light) {
            drawn[0][3] = static_cast<float>(m->surface);
            drawn[1][3] = 1.0f / surface_repeat_metres(m->surface);
        }
        buckets[bucket_of(mesh_index(k, detail), unshadowed, mirrored, m->color.a < 0.999f)].push_back(
            {depth, {drawn, m->color}});
    }
}

// Packs all buckets into one array and records where each run starts, so it must run after collect
// and before draw_meshes, which passes these starts to its draws.
void Renderer::Gpu::upload_instances() {
    upload.clear();
    for (std::size_t b = 0; b < kBuckets; ++b) {
        // Opaque meshes near to far, so hidden parts fail the depth test before shading;
        // see-through ones far to near, so they blend in the right order.
        auto& bucket = buckets[b];
        // Even bucket numbers are opaque and odd ones see-through. This depends on how bucket_of
        // numbers them, so the two must change together.
        if (b % 2 == 0)
            std::sort(bucket.begin(), bucket.end(),
                      [](const Drawn& x, const Drawn& y) { return x.depth < y.depth; });
        else
            std::sort(bucket.begin(), bucket.end(),
                      [](const Drawn& x, const Drawn& y) { return x.depth > y.depth; });
        // The depth was needed only for sorting and is dropped here; the buffer holds bare
        // instances.
        run.clear();
        for (const Drawn& d : bucket) run.push_back(d.instance);
        first[b] = append(run);
    }
    for (std::size_t k = 0; k < kMeshKinds; ++k) shadow_first[k] = append(shadow_buckets[k]);
    // Room for a whole window after the last run: a binding always covers a full block.
    upload.resize(upload.size() + kWindow);
    glBindBuffer(GL_UNIFORM_BUFFER, instance_buffer);
    // Replaces the buffer's whole store each time, so the driver need not wait for draws still
    // reading the previous contents.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(Instance)), upload.data(),
                 GL_STREAM_DRAW);
}

// Makes one of the two lit programs current, building it on first use so that a quality level
// never chosen is never compiled. lit_program remembers which program the stored uniform locations
// belong to, as locations from one are not valid for the other.
void Renderer::Gpu::use_lit(bool per_vertex) {
    GlProgram& program = !per_vertex ? lit : lit_low;
    if (!program.id()) {
        if (!per_vertex)
            program.build("lit", std::string(shader_source::instanced_mesh_vert) + shader_source::lit_vert, shader_source::lit_frag);
        else
            program.build("lit-low", std::string(shader_source::instanced_mesh_vert) + shader_source::lit_low_vert, shader_source::lit_low_frag);
        // The block binding is part of the program's state, so setting it once after linking is
        // enough.
        glUniformBlockBinding(program.id(), glGetUniformBlockIndex(program.id(), "Instances"), 0);
    }
    // Comes before the early return because the locations may still be right while another program
    // is current.
    program.use();
    if (lit_program == program.id()) return;
    lit_program = program.id();
    const GLuint p = program.id();
    lit_instances.first = program.uniform("u_first");
    lit_instances.copies = program.uniform("u_copies");
    // Filled by position, so the order here must match the order of the fields. A name the linked
    // program does not use gives -1, which the glUniform calls ignore.
    lit_u = {glGetUniformLocation(p, "u_view_projection"),
             glGetUniformLocation(p, "u_shadow_matrix"),
             glGetUniformLocation(p, "u_normal_offset"),
             glGetUniformLocation(p, "u_light_direction"),
             glGetUniformLocation(p, "u_light_color"),
             glGetUniformLocation(p, "u_ambient"),
             glGetUniformLocation(p, "u_camera_position"),
             glGetUniformLocation(p, "u_fog_color"),
             glGetUniformLocation(p, "u_fog"),
             glGetUniformLocation(p, "u_shadow"),
             glGetUniformLocation(p, "u_shadow_map"),
             glGetUniformLocation(p, "u_surfaces"),
             glGetUniformLocation(p, "u_water")};
}

// Creates the surface texture array on first use and binds it to unit 2. That unit is still active
// on return, so the caller has to switch back.
void Renderer::Gpu::bind_surfaces(bool cheap) {
    glActiveTexture(GL_TEXTURE2);
    if (!surface_tex) {
        glGenTextures(1, &surface_tex);
        glBindTexture(GL_TEXTURE_2D_ARRAY, surface_tex);
        const int n = kSurfaceTextureSize;
        // Rows are one byte per texel with no padding, while GL by default expects each row to
        // start on a multiple of four bytes. The default is put back after the uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, n, n, kSurfaceLayers, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        for (int layer = 0; layer < kSurfaceLayers; ++layer) {
            // Layers start at 0 but surface values at 1, so the surface with value 1 is in layer
            // 0.
            const std::vector<std::uint8_t> texels = surface_texels(static_cast<Surface>(layer + 1));
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, n, n, 1, GL_RED, GL_UNSIGNED_BYTE, texels.data());
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Must follow the layer uploads, since the smaller levels are computed from level 0 as it
        // stands now.
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // Zero matches neither filter below, so a new texture always gets its minifying filter
        // set.
        surface_filter = 0;
    }
    glBindTexture(GL_TEXTURE_2D_ARRAY, surface_tex);
    const int filter = cheap ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    if (filter != surface_filter) {
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, filter);
        surface_filter = filter;
    }
}

// Draws the lit buckets from the uploaded instances, with the sky between the opaque and
// see-through halves. GL state changed here is put back at the end.
void Renderer::Gpu::draw_meshes(const FrameView& f, Renderer::Stats& stats) {
    // Clip space -1..1 to shadow-map texture space 0..1.
    const glm::mat4 to_texture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    const glm::mat4 shadow_matrix = to_texture * f.shadow.view_projection;
    const Camera& camera = *f.camera;
    const auto use_program = [&](bool unshadowed) {
        use_lit(f.per_vertex_light);
        glUniformMatrix4fv(lit_u.view_projection, 1, GL_FALSE, glm::value_ptr(f.view_projection));
        glUniformMatrix4fv(lit_u.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow_matrix));
        // About a texel and a half of the shadow map.
        glUniform1f(lit_u.normal_offset, f.shadows ? f.shadow.radius * 3.0f / static_cast<float>(f.shadow_map_size) : 0.0f);
        glUniform3fv(lit_u.light_direction, 1, glm::value_ptr(f.light_dir));
        glUniform3fv(lit_u.light_color, 1, glm::value_ptr(f.light_colour));
        glUniform3fv(lit_u.ambient, 1, glm::value_ptr(f.ambient));
        glUniform3fv(lit_u.camera_position, 1, glm::value_ptr(f.eye));
        glUniform3f(lit_u.fog_color, camera.fog_color.r, camera.fog_color.g, camera.fog_color.b);
        glUniform3f(lit_u.fog, camera.fog_start, camera.fog_end, camera.fog ? 1.0f : 0.0f);
        // Meshes wholly beyond the shadows (low quality) are drawn with the lookup off.
        glUniform4f(lit_u.shadow, f.shadows && !unshadowed ? 1.0f : 0.0f, f.shadow_strength, f.shadow.distance * 0.85f,
                    f.shadow.distance);
        glActiveTexture(GL_TEXTURE1);
        if (!shadow_tex) shadow_map(1);  // the sampler needs a texture even with shadows off
        glBindTexture(GL_TEXTURE_2D, shadow_tex);
        glUniform1i(lit_u.shadow_map, 1);
        if (!f.per_vertex_light) {
            bind_surfaces(f.medium_surfaces);
            glUniform1i(lit_u.surfaces, 2);
        }
        // The water's two copies drift apart slowly (repeats per second), wrapped in double
        // precision so a long game keeps its texels sharp.
        const double t = f.time;
        // Keeps only the fraction, which looks the same on a repeating texture. Using floor keeps
        // negative speeds in 0..1 too: at t = 100, 0.021 gives 2.1 and so 0.1, and -0.017 gives
        // -1.7 and so 0.3.
        const auto drift = [t](double speed) { return static_cast<float>(t * speed - std::floor(t * speed)); };
        glUniform4f(lit_u.water, drift(0.021), drift(0.013), drift(-0.017), drift(0.024));
        glActiveTexture(GL_TEXTURE0);
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Opaque first, then see-through colours blended over them without writing depth.
    for (bool see_through : {false, true}) {
        if (see_through) {
            // Drawn before blending starts, so see-through meshes have the sky behind them to
            // blend with.
            draw_sky(f);
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 *
            // 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        // Planes last (see draw_order); each part with the programs it needs.
        for (bool planes : {false, true}) {
            for (bool unshadowed : {false, true}) {
                // Reset for each group because the shadow switch is a uniform that differs between
                // them, and the sky may have been drawn since. Setting the program only at the
                // first filled bucket spares empty groups the cost.
                bool program_set = false;
                for (std::size_t mesh : draw_order) {
                    // Dividing by the number of detail levels gives back the mesh kind. The first
                    // round skips planes and the second skips everything else.
                    if ((mesh / kDetails == static_cast<std::size_t>(MeshKind::Plane)) != planes) continue;
                    for (bool mirrored : {false, true}) {
                        const std::size_t b = bucket_of(mesh, unshadowed, mirrored, see_through);
                        const std::size_t n = buckets[b].size();
                        if (!n) continue;
                        if (!program_set) use_program(unshadowed);
                        program_set = true;
                        // Our meshes wind clockwise as seen from the front in this left-handed
                        // view; a mirroring scale turns that round.
                        glFrontFace(mirrored ? GL_CCW : GL_CW);
                        const MeshGpu& gpu_mesh = mesh_gpu(mesh);
                        stats.draw_calls += draw_instances(gpu_mesh, lit_instances, first[b], n);
                        stats.instances += static_cast<int>(n);
                        // Three indices make a triangle: 10 instances of a 36-index mesh count as
                        // 120.
                        stats.triangles += static_cast<int>(n) * gpu_mesh.count / 3;
                    }
                }
            }
        }
    }
    // Clearing the depth buffer obeys this mask, so leaving it off would keep old depths into the
    // next frame.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace engine
