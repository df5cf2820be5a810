#pragma once
// The renderer's GPU state: programs, mesh and instance buffers, frame buffers, the shadow map
// and the UI's buffers, with the scratch reused every frame. The passes that draw with it live
// in ShadowPass.cpp, LitPass.cpp and UiPass.cpp; building and the frame buffers in RenderGpu.cpp.
#include "engine/render/FrameView.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#if AT_RENDER_HAS_UI
#include "engine/ui/UiDraw.h"
#endif

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class MeshRenderer;
class UiSystem;

namespace render_detail {

constexpr std::size_t kMeshKinds = static_cast<std::size_t>(MeshKind::Count);
constexpr std::size_t kDetails = static_cast<std::size_t>(MeshDetail::Count);
// The level of detail by the radius of a mesh's bounding sphere on screen, in pixels.
constexpr float kFullDetailPixels = 100.0f;
constexpr float kMediumDetailPixels = 24.0f;
// Lit-pass buckets: mesh x detail x beyond the shadows (low quality: no shadow lookup) x mirrored
// (negative scale flips the winding) x see-through.
constexpr std::size_t kBuckets = kMeshKinds * kDetails * 8;
constexpr std::size_t bucket_of(std::size_t mesh, bool unshadowed, bool mirrored, bool see_through) {
    return mesh * 8 + (unshadowed ? 4 : 0) + (mirrored ? 2 : 0) + (see_through ? 1 : 0);
}
constexpr std::size_t mesh_index(std::size_t kind, MeshDetail detail) {
    return kind * kDetails + static_cast<std::size_t>(detail);
}

// What each drawn mesh hands the shaders: its model matrix and colour. Instances live in a
// uniform buffer read through windows of kWindow instances; each mesh's vertex buffer holds
// up to kMaxCopies copies of the mesh, so one instance of a draw puts that many meshes on
// screen (per-instance work in the driver is paid once per group, which keeps small meshes
// cheap on software renderers too). Copies stop at kMaxCopyVertices vertices: the detailed
// meshes, drawn only when near and large, would otherwise hold most of the buffers' memory
// for groups that never fill.
struct Instance {
    glm::mat4 model;
    glm::vec4 color;
};
static_assert(sizeof(Instance) == 80);
constexpr std::size_t kWindow = 192;  // 15,360 bytes: within the 16 KB every GL ES 3.0 allows
constexpr std::size_t kMaxCopies = 64;
constexpr std::size_t kMaxCopyVertices = 4096;

// A mesh of the lit pass with its distance along the view, for ordering.
struct Drawn {
    float depth;
    Instance instance;
};

// 16 bytes a vertex: the normal in signed bytes (the shaders normalise it after the model's
// cofactor matrix, so 1/127 steps do not show) and the copy's index in the fourth byte.
struct CopyVertex {
    glm::vec3 position;
    std::int8_t normal[3];
    std::uint8_t copy;
};
static_assert(sizeof(CopyVertex) == 16);
static_assert(kMaxCopies <= 255);

inline std::int8_t normal_byte(float v) {
    return static_cast<std::int8_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f));
}

struct UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
    float textured;
};

inline const void* byte_offset(std::size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }

struct MeshGpu {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei count = 0;       // indices of one copy
    std::size_t copies = 1;  // copies in the buffers
    float radius = 1.0f;
};

// The uniforms every instanced program has.
struct InstanceUniforms {
    GLint first = -1;
    GLint copies = -1;
};

}  // namespace render_detail

struct Renderer::Gpu {
    using Instance = render_detail::Instance;
    using Drawn = render_detail::Drawn;
    using MeshGpu = render_detail::MeshGpu;
    using InstanceUniforms = render_detail::InstanceUniforms;
    using UiVertex = render_detail::UiVertex;
    using FrameView = render_detail::FrameView;
    static constexpr std::size_t kMeshKinds = render_detail::kMeshKinds;
    static constexpr std::size_t kDetails = render_detail::kDetails;
    static constexpr std::size_t kBuckets = render_detail::kBuckets;

    std::weak_ptr<void> context;
    Window* window = nullptr;  // valid while context is alive
    GlProgram lit, lit_low, depth, ui, ui_text, ui_plain, upscale, sky;
    struct {
        GLint inverse_view_projection, camera_position, horizon, zenith, to_sun, sun_color;
    } sky_u{};
    struct {
        GLint view_projection, shadow_matrix, normal_offset, light_direction, light_color, ambient, camera_position,
            fog_color, fog, shadow, shadow_map, surfaces, water;
    } lit_u{};
    InstanceUniforms lit_instances, depth_instances;
    GLuint lit_program = 0;  // whose uniform locations lit_u holds
    GLint depth_light_view_projection = -1;
    GLint ui_screen = -1, ui_atlas = -1, ui_text_screen = -1, ui_text_atlas = -1, ui_plain_screen = -1,
          upscale_frame = -1;

    std::array<MeshGpu, kMeshKinds * kDetails> meshes{};  // vertex buffers made on first use
    std::array<float, kMeshKinds> radius{};              // bounding radius of each kind
    // Planes (the ground, mostly) go last: by then most of what they would cover is drawn over them.
    std::vector<std::size_t> draw_order;
    GLuint instance_buffer = 0;      // uniform buffer
    std::size_t instance_align = 1;  // instance offsets are multiples of this (binding alignment)

    // The frame buffer the 3D part is drawn into when it is drawn at less than the window's
    // resolution (and then scaled up), or when the window has no depth buffer; otherwise
    // everything goes straight to the window.
    GLuint fbo = 0, color_tex = 0, depth_rb = 0;
    GLuint upscale_vao = 0;  // no attributes: the corners come from the vertex index
    int fb_width = 0, fb_height = 0;
    // The surfaces' textures: one mipmapped array of grey layers (Surface.h), made when a
    // surface is first drawn; trilinear at high, bilinear from the nearest level at medium,
    // none at low.
    GLuint surface_tex = 0;
    int surface_filter = 0;
    void bind_surfaces(bool cheap);
    GLuint shadow_fbo = 0, shadow_tex = 0;
    int shadow_size = 0;
    // What the shadow map holds: its casters (model matrices; colours do not matter) and the
    // light's view, as last drawn. A frame with the same ones keeps the map as it is.
    std::array<std::vector<glm::mat4>, kMeshKinds> shadow_drawn;
    glm::mat4 shadow_drawn_view{0.0f};
    bool shadow_drawn_valid = false;

    GLuint ui_vao = 0, ui_vbo = 0, ui_ibo = 0;
    std::size_t ui_index_quads = 0;
    bool ui_upload_failed = false;  // logged once until an upload works again
    GLuint atlas_tex = 0;
    int atlas_version = -1;

    bool error_reported = false;
    unsigned frames_since_error_check = 0;

    // Scratch reused every frame.
    std::array<std::vector<Drawn>, kBuckets> buckets;
    std::vector<Instance> run;
    std::array<std::size_t, kBuckets> first{};                     // where each lit bucket starts in upload
    std::array<std::size_t, kMeshKinds> shadow_first{};            // where each shadow bucket starts
    std::array<std::vector<Instance>, kMeshKinds> shadow_buckets;  // low detail
    std::vector<Instance> upload;
    std::vector<UiVertex> ui_vertices;
#if AT_RENDER_HAS_UI
    UiDrawList ui_list;
#endif

    std::array<GlProgram*, 8> programs() {
        return {&lit, &lit_low, &depth, &ui, &ui_text, &ui_plain, &upscale, &sky};
    }
    int programs_built() {
        int n = 0;
        for (GlProgram* p : programs()) n += p->id() ? 1 : 0;
        return n;
    }

    Gpu() = default;
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;
    ~Gpu();

    // What every frame needs; the programs and meshes are made when first drawn with, so a
    // start-up frame compiles only the shaders it uses.
    void build();

    // Meshes and instances (RenderGpu.cpp).
    const MeshGpu& mesh_gpu(std::size_t index);
    void build_mesh_gpu(MeshGpu& m, MeshKind kind, MeshDetail detail);
    static void bind_instances(GlProgram& program, InstanceUniforms& uniforms);
    // Draws count instances starting at instance `first` of the uploaded buffer; returns the draw calls made.
    int draw_instances(const MeshGpu& m, const InstanceUniforms& u, std::size_t first, std::size_t count);
    // Appends a run of instances at an offset the uniform buffer can be bound at; returns where it starts.
    std::size_t append(const std::vector<Instance>& run);

    // The scaled-down frame buffer at this size.
    void resize(int width, int height);
    // Scales the 3D part's frame buffer up over the whole of the bound (window) frame buffer.
    void draw_upscaled();

    // The shadow pass (ShadowPass.cpp).
    // The shadow map at this size (made, or remade when the quality changes it).
    void shadow_map(int size);
    void use_depth();
    void draw_shadow_map(const FrameView& f, Renderer::Stats& stats);
    // Whether the map already holds these casters seen from this light view.
    bool shadow_map_holds(const glm::mat4& light_view) const;

    // The lit pass (LitPass.cpp).
    // Sorts the live meshes into the lit buckets (visible ones, by mesh, detail, mirroring and
    // see-through colour) and the shadow buckets (casters whose shadow can be seen).
    void collect(const std::vector<MeshRenderer*>& meshes_in_scene, const FrameView& f, Renderer::Stats& stats);
    bool any_lit() const {
        return std::any_of(buckets.begin(), buckets.end(), [](const auto& b) { return !b.empty(); });
    }
    bool any_casters() const {
        return std::any_of(shadow_buckets.begin(), shadow_buckets.end(), [](const auto& b) { return !b.empty(); });
    }
    // One upload for both passes: the lit buckets, then the shadow buckets.
    void upload_instances();
    // A lit program: per-pixel light, or per-vertex light at low quality (whose shadow lookup a
    // uniform turns off for meshes beyond the shadows). Both have the same uniforms; their
    // locations are looked up again when the program changes.
    void use_lit(bool per_vertex);
    void draw_meshes(const FrameView& f, Renderer::Stats& stats);
    // The sky pass (SkyPass.cpp): drawn after the opaque meshes, before the see-through ones.
    void draw_sky(const FrameView& f);

    // The UI pass (UiPass.cpp).
    void build_ui();
    enum class UiProgram { All, Text, Plain };
    // A UI program, with the window's size set.
    void use_ui(UiProgram which, int width, int height);
#if AT_RENDER_HAS_UI
    // The UI's quads in drawing order, over everything: one upload, then one draw, or (in_runs)
    // a draw per run of one kind.
    void draw_ui(UiSystem& ui_system, int width, int height, bool in_runs, Renderer::Stats& stats);
#endif
};

}  // namespace engine
