// The UI pass: the UI's quads over the frame, text from the font atlas.
#include "engine/render/RenderGpu.h"

#include "engine/core/Log.h"
#include "engine/render/ShaderSources.h"
#if AT_RENDER_HAS_UI
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"
#endif

#include <algorithm>
#include <string>

namespace engine {

using namespace render_detail;

namespace {
// The GL error flag around the UI upload. A browser's WebGL runs out of memory by losing its
// context (the page reports that), and each glGetError there waits for the GPU process to
// catch up: on the web the upload is not checked.
GLenum upload_error() {
#if defined(__EMSCRIPTEN__)
    return GL_NO_ERROR;
#else
    return glGetError();
#endif
}
}  // namespace

void Renderer::Gpu::build_ui() {
    glGenVertexArrays(1, &ui_vao);
    glGenBuffers(1, &ui_vbo);
    glGenBuffers(1, &ui_ibo);
    glBindVertexArray(ui_vao);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byte_offset(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byte_offset(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byte_offset(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), byte_offset(offsetof(UiVertex, textured)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo);
    glBindVertexArray(0);

    // The font atlas starts as one blank texel until the UI hands over its atlas.
    glGenTextures(1, &atlas_tex);
    glBindTexture(GL_TEXTURE_2D, atlas_tex);
    const unsigned char blank = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &blank);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Renderer::Gpu::use_ui(UiProgram which, int width, int height) {
    GlProgram& program = which == UiProgram::All ? ui : which == UiProgram::Text ? ui_text : ui_plain;
    GLint& screen = which == UiProgram::All ? ui_screen : which == UiProgram::Text ? ui_text_screen : ui_plain_screen;
    GLint& atlas = which == UiProgram::All ? ui_atlas : ui_text_atlas;
    if (!program.id()) {
        if (which == UiProgram::All)
            program.build("ui", shader_source::ui_vert, shader_source::ui_frag);
        else if (which == UiProgram::Text)
            program.build("ui-text", shader_source::ui_run_vert, shader_source::ui_text_frag);
        else
            program.build("ui-plain", shader_source::ui_run_vert, shader_source::ui_plain_frag);
        screen = program.uniform("u_screen");
        if (which != UiProgram::Plain) atlas = program.uniform("u_atlas");
    }
    program.use();
    glUniform2f(screen, static_cast<float>(width), static_cast<float>(height));
    if (which != UiProgram::Plain) glUniform1i(atlas, 0);
}

#if AT_RENDER_HAS_UI
void Renderer::Gpu::draw_ui(UiSystem& ui_system, int width, int height, bool in_runs, Renderer::Stats& stats) {
    ui_list.quads.clear();
    ui_system.build_draw_list(width, height, ui_list);
    // Text layout is capped already; this bounds the upload whatever the UI hands over.
    constexpr std::size_t kMaxUiQuads = 1u << 18;
    if (ui_list.quads.size() > kMaxUiQuads) ui_list.quads.resize(kMaxUiQuads);
    const auto& quads = ui_list.quads;
    if (quads.empty()) return;
    Font& font = ui_system.font();
    if (font.atlas_version() != atlas_version && font.atlas_width() > 0 && font.atlas_height() > 0 &&
        font.atlas_pixels().size() >= static_cast<std::size_t>(font.atlas_width()) * font.atlas_height()) {
        glBindTexture(GL_TEXTURE_2D, atlas_tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlas_width(), font.atlas_height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.atlas_pixels().data());
        atlas_version = font.atlas_version();
        // The texture holds the atlas now; the font reads its pixels back if ever asked.
        font.release_atlas_pixels();
    }
    ui_vertices.clear();
    for (const UiQuad& q : quads) {
        const float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.z, y1 = q.rect.y + q.rect.w;
        const float textured = q.texture == 1 ? 1.0f : 0.0f;
        ui_vertices.push_back({{x0, y0}, {q.uv.x, q.uv.y}, q.color, textured});
        ui_vertices.push_back({{x1, y0}, {q.uv.z, q.uv.y}, q.color, textured});
        ui_vertices.push_back({{x1, y1}, {q.uv.z, q.uv.w}, q.color, textured});
        ui_vertices.push_back({{x0, y1}, {q.uv.x, q.uv.w}, q.color, textured});
    }
    glBindVertexArray(ui_vao);
    while (upload_error() != GL_NO_ERROR) {  // earlier errors are not this upload's
    }
    if (quads.size() > ui_index_quads) {
        const std::size_t capacity = std::max<std::size_t>(quads.size() * 2, 256);
        std::vector<std::uint32_t> indices;
        indices.reserve(capacity * 6);
        for (std::uint32_t i = 0; i < capacity; ++i)
            indices.insert(indices.end(), {i * 4, i * 4 + 1, i * 4 + 2, i * 4, i * 4 + 2, i * 4 + 3});
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        ui_index_quads = capacity;
    }
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_vertices.size() * sizeof(UiVertex)),
                 ui_vertices.data(), GL_STREAM_DRAW);
    if (const GLenum err = upload_error(); err != GL_NO_ERROR) {
        // Out of memory in the driver: skip the UI this frame rather than draw from a bad buffer.
        if (!ui_upload_failed) Log::errorf("renderer: cannot upload {} UI quads (OpenGL error 0x{:x})", quads.size(), err);
        ui_upload_failed = true;
        ui_index_quads = 0;  // the index buffer may be gone too: rebuild it next time
        glBindVertexArray(0);
        return;
    }
    ui_upload_failed = false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_tex);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!in_runs) {
        use_ui(UiProgram::All, width, height);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads.size() * 6), GL_UNSIGNED_INT, nullptr);
        ++stats.draw_calls;
    }
    // Or one draw per run of text or plain quads, in the UI's order.
    for (std::size_t at = 0; in_runs && at < quads.size();) {
        const bool text = quads[at].texture == 1;
        std::size_t end = at + 1;
        while (end < quads.size() && (quads[end].texture == 1) == text) ++end;
        use_ui(text ? UiProgram::Text : UiProgram::Plain, width, height);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - at) * 6), GL_UNSIGNED_INT,
                       byte_offset(at * 6 * sizeof(std::uint32_t)));
        ++stats.draw_calls;
        at = end;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    stats.ui_quads = static_cast<int>(quads.size());
}
#endif

}  // namespace engine
