// The renderer's GPU state: building it, mesh and instance buffers, the scaled-down frame buffer.
#include "engine/render/RenderGpu.h"

#include "engine/render/ShaderSources.h"
#include "engine/render/Window.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

using namespace render_detail;

// The weak pointer tells whether the GL context still exists, since no GL call may be made without
// one.
Renderer::Gpu::~Gpu() {
    if (context.expired()) {
        // The window and its context went first; the driver freed everything with it.
        for (GlProgram* p : programs()) p->abandon();
        return;
    }
    // Deletes act on the current context, and the program members are destroyed right after this
    // body, so it has to be current first. Names still at 0, for things never made, are ignored by
    // GL.
    window->make_current();
    for (MeshGpu& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instance_buffer);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &color_tex);
    glDeleteVertexArrays(1, &upscale_vao);
    glDeleteRenderbuffers(1, &depth_rb);
    glDeleteFramebuffers(1, &shadow_fbo);
    glDeleteTextures(1, &shadow_tex);
    glDeleteTextures(1, &surface_tex);
    glDeleteVertexArrays(1, &ui_vao);
    glDeleteBuffers(1, &ui_vbo);
    glDeleteBuffers(1, &ui_ibo);
    glDeleteTextures(1, &atlas_tex);
}

void Renderer::Gpu::build() {
    GLint align = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    instance_align = 1;
    // Finds the fewest instances whose bytes are a multiple of the driver's alignment. At 80 bytes
    // each, an alignment of 256 gives 16 instances (1280 bytes).
    if (align > 0)
        while ((instance_align * sizeof(Instance)) % static_cast<std::size_t>(align) != 0) ++instance_align;
    // draw_instances steps through the buffer a window at a time, so a window must itself be a
    // multiple of the alignment: 192 is divisible by 16.
    if (kWindow % instance_align != 0) throw std::runtime_error("unsupported uniform buffer alignment");
    glGenBuffers(1, &instance_buffer);
    for (std::size_t k = 0; k < kMeshKinds; ++k) radius[k] = mesh_bounding_radius(static_cast<MeshKind>(k));
    // Two passes, the second taking only planes. Dividing a mesh index by the number of details
    // gives its kind, so planes (kind 4) are indices 12 to 14.
    for (bool planes : {false, true})
        for (std::size_t m = 0; m < meshes.size(); ++m)
            if ((m / kDetails == static_cast<std::size_t>(MeshKind::Plane)) == planes) draw_order.push_back(m);
    build_ui();
}

void Renderer::Gpu::draw_upscaled() {
    if (!upscale.id()) {
        upscale.build("upscale", shader_source::upscale_vert, shader_source::upscale_frag);
        upscale_frame = upscale.uniform("u_frame");
        if (!upscale_vao) glGenVertexArrays(1, &upscale_vao);
    }
    upscale.use();
    // Sampler 0 matches the texture unit made active on the next line.
    glUniform1i(upscale_frame, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_tex);
    glBindVertexArray(upscale_vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

// Ties the program's instance block to binding point 0, where draw_instances binds its buffer
// range. The locations belong to this linked program and must be fetched again for another.
void Renderer::Gpu::bind_instances(GlProgram& program, InstanceUniforms& uniforms) {
    glUniformBlockBinding(program.id(), glGetUniformBlockIndex(program.id(), "Instances"), 0);
    uniforms.first = program.uniform("u_first");
    uniforms.copies = program.uniform("u_copies");
}

// A zero vao marks a mesh not built yet. The index splits into kind and detail: 7 is kind 2
// (sphere) at detail 1 (medium).
const MeshGpu& Renderer::Gpu::mesh_gpu(std::size_t index) {
    MeshGpu& m = meshes[index];
    if (!m.vao) build_mesh_gpu(m, static_cast<MeshKind>(index / kDetails), static_cast<MeshDetail>(index % kDetails));
    return m;
}

void Renderer::Gpu::build_mesh_gpu(MeshGpu& m, MeshKind kind, MeshDetail detail) {
    const MeshData one = build_mesh(kind, detail);
    m.count = static_cast<GLsizei>(one.indices.size());
    m.radius = mesh_bounding_radius(kind);
    // A mesh of 100 vertices gets 40 copies; one of 20 would get 204 and is held to 64; one above
    // 4096 still gets 1.
    m.copies = std::clamp<std::size_t>(kMaxCopyVertices / one.vertices.size(), 1, kMaxCopies);
    std::vector<CopyVertex> vertices;
    std::vector<std::uint16_t> indices;
    vertices.reserve(one.vertices.size() * m.copies);
    indices.reserve(one.indices.size() * m.copies);
    for (std::size_t c = 0; c < m.copies; ++c) {
        // Each copy's indices are shifted to its own vertices: with 100 vertices, index 5 of copy
        // 2 becomes 205. Several copies never pass 4096 vertices together, so the sums fit 16
        // bits.
        const auto base = static_cast<std::uint16_t>(vertices.size());
        for (const MeshVertex& v : one.vertices)
            vertices.push_back({v.position,
                                {normal_byte(v.normal.x), normal_byte(v.normal.y), normal_byte(v.normal.z)},
                                static_cast<std::uint8_t>(c)});
        for (std::uint16_t i : one.indices) indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(CopyVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(CopyVertex),
                          byte_offset(offsetof(CopyVertex, position)));
    glEnableVertexAttribArray(1);
    // Normalised, so the signed bytes reach the shader as -1 to 1; the copy number below is not,
    // and arrives as a whole number.
    glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, sizeof(CopyVertex), byte_offset(offsetof(CopyVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(CopyVertex),
                          byte_offset(offsetof(CopyVertex, copy)));
    // The vertex array records this binding, so it must be made while m.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Unbinding keeps later index buffer bindings from replacing the one recorded in this mesh.
    glBindVertexArray(0);
}

void Renderer::Gpu::resize(int width, int height) {
    // Returning here leaves the frame buffer binding untouched, whereas a rebuild leaves fbo
    // bound, so callers cannot count on either.
    if (width == fb_width && height == fb_height && fbo) return;
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &color_tex);
        glGenRenderbuffers(1, &depth_rb);
    }
    glBindTexture(GL_TEXTURE_2D, color_tex);
#if AT_GLES
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
    // Unsized RGBA with BGRA data: the driver keeps the window's own byte order, which Mesa's
    // software renderer needs for its fast path when scaling the frame up.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
#endif
    // The texture has one level only; GL's default minifying filter expects mipmaps and would
    // treat it as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the frame buffer is incomplete");
    // Recorded only after the completeness check, so a size that threw is not taken for the
    // current one.
    fb_width = width;
    fb_height = height;
}

// `first` must be a start returned by append, or the range offset would break the driver's
// alignment. A count of 0 draws nothing and returns 0.
int Renderer::Gpu::draw_instances(const MeshGpu& m, const InstanceUniforms& u, std::size_t first, std::size_t count) {
    glBindVertexArray(m.vao);
    glUniform1i(u.copies, static_cast<GLint>(m.copies));
    int calls = 0;
    for (std::size_t done = 0; done < count; done += kWindow) {
        const std::size_t n = std::min(kWindow, count - done);
        // The range spans a whole window even when fewer instances remain, so the buffer must
        // reach that far past the last start.
        glBindBufferRange(GL_UNIFORM_BUFFER, 0, instance_buffer,
                          static_cast<GLintptr>((first + done) * sizeof(Instance)),
                          static_cast<GLsizeiptr>(kWindow * sizeof(Instance)));
        // With 64 copies, 150 instances make 2 full groups in one instanced draw, then 22 left
        // over, drawn from the first 22 copies with u_first at 128. Each window costs at most two
        // calls.
        const std::size_t groups = n / m.copies, rest = n % m.copies;
        if (groups) {
            glUniform1i(u.first, 0);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(m.copies) * m.count, GL_UNSIGNED_SHORT,
                                    nullptr, static_cast<GLsizei>(groups));
            ++calls;
        }
        if (rest) {
            glUniform1i(u.first, static_cast<GLint>(groups * m.copies));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(rest) * m.count, GL_UNSIGNED_SHORT, nullptr);
            ++calls;
        }
    }
    return calls;
}

std::size_t Renderer::Gpu::append(const std::vector<Instance>& run) {
    // Rounds the start up to the next bindable instance: with an alignment of 16, a run added
    // after 20 instances starts at 32. The resize fills the gap with filler that lies outside
    // every run, and the result counts instances, not bytes.
    const std::size_t start = (upload.size() + instance_align - 1) / instance_align * instance_align;
    upload.resize(start);
    upload.insert(upload.end(), run.begin(), run.end());
    return start;
}

}  // namespace engine
