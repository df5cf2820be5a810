#include "engine/render/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Window.h"
#if AT_RENDER_HAS_UI
#include "engine/ui/UiDraw.h"
#include "engine/ui/UiSystem.h"
#endif

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {
namespace {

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
// Casters further than this behind the shadowed area (towards the light) still cast.
constexpr float kShadowCasterMargin = 60.0f;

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
// Frames between two returns of the allocator's free memory to the system while playing.
constexpr int kTrimEveryFrames = 120;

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

std::int8_t normal_byte(float v) {
    return static_cast<std::int8_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f));
}

struct UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
    float textured;
};

// --- shaders (bodies only; GlProgram adds the version header) ----------------------------

// What every mesh build's vertex stage starts with: the vertex, its instance's block and the
// instance's model matrix, colour and world normal.
constexpr const char* kInstancedMesh = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in float a_copy;
layout(std140) uniform Instances {
    vec4 u_instances[960];  // kWindow instances of five vec4: model columns, colour
};
uniform int u_first;
uniform int u_copies;
int instance_index() { return (u_first + gl_InstanceID * u_copies + int(a_copy)) * 5; }
mat4 instance_model(int i) { return mat4(u_instances[i], u_instances[i + 1], u_instances[i + 2], u_instances[i + 3]); }
// Normals through the cofactor matrix: right under any scale, with no inverse.
vec3 world_normal(mat4 model) {
    vec3 c0 = model[0].xyz;
    vec3 c1 = model[1].xyz;
    vec3 c2 = model[2].xyz;
    vec3 n = cross(c1, c2) * a_normal.x + cross(c2, c0) * a_normal.y + cross(c0, c1) * a_normal.z;
    if (dot(c0, cross(c1, c2)) < 0.0) n = -n;
    return normalize(n);
}
)";

constexpr const char* kLitVertex = R"(
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
flat out vec4 v_color;
void main() {
    int i = instance_index();
    mat4 model = instance_model(i);
    vec4 world = model * vec4(a_position, 1.0);
    vec3 n = world_normal(model);
    v_world = world.xyz;
    v_normal = n;
    v_color = u_instances[i + 4];
    gl_Position = u_view_projection * world;
}
)";

constexpr const char* kLitFragment = R"(
// Shadow-map coordinates are worked out here rather than per vertex: drivers that shade
// vertices on one thread and pixels on many (software renderers) run faster that way.
in vec3 v_world;
in vec3 v_normal;
flat in vec4 v_color;
uniform mat4 u_shadow_matrix;
uniform float u_normal_offset;
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_camera_position;
uniform vec3 u_fog_color;
uniform vec3 u_fog;     // start, end, on
uniform vec4 u_shadow;  // on, strength, and the distance over which shadows fade out (from, to)
uniform sampler2DShadow u_shadow_map;
layout(location = 0) out vec4 o_color;

float light_reaching(vec3 n, float distance) {
    if (u_shadow.x < 0.5 || distance >= u_shadow.w) return 1.0;
    // Looked up a little off the surface, along its normal, so lit faces do not shadow themselves.
    vec4 s = u_shadow_matrix * vec4(v_world + n * u_normal_offset, 1.0);
    vec3 p = s.xyz / s.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float lit = texture(u_shadow_map, p);
    float fade = clamp((u_shadow.w - distance) / (u_shadow.w - u_shadow.z), 0.0, 1.0);
    return mix(1.0, lit, u_shadow.y * fade);
}

void main() {
    vec3 n = normalize(v_normal);
    vec3 to_light = -u_light_direction;
    float diffuse = max(dot(n, to_light), 0.0);
    vec3 to_eye = u_camera_position - v_world;
    float distance = length(to_eye);
    float light = diffuse > 0.0 ? light_reaching(n, distance) : 1.0;
    // Blinn-Phong highlight, exponent 32 by squaring (cheaper than pow on software renderers).
    float highlight = max(dot(n, normalize(to_light + to_eye / distance)), 0.0);
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    highlight *= highlight;
    float specular = diffuse > 0.0 ? highlight * 0.25 : 0.0;
    vec3 colour = v_color.rgb * (u_ambient + u_light_color * diffuse * light) + u_light_color * specular * light;
    float fog = u_fog.z * clamp((distance - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
    o_color = vec4(mix(colour, u_fog_color, fog), v_color.a);
}
)";

// Low quality: the sun's light and the shadow map's coordinates worked out per vertex (the same
// on flat faces; the light's view is orthographic, so its coordinates interpolate exactly), and
// no highlight. Per pixel: one shadow lookup, the distance and the fog. Shadows fade out before
// the edge of the map, so no pixel needs a test for lying outside it. Meshes wholly beyond the
// shadows are drawn by a build without the lookup (UNSHADOWED), which on a software renderer
// is most of the pixel cost.
constexpr const char* kLowLitVertex = R"(
uniform mat4 u_view_projection;
uniform mat4 u_shadow_matrix;
uniform float u_normal_offset;
uniform vec3 u_light_direction;
uniform vec3 u_camera_position;
out vec3 v_to_eye;
#ifndef UNSHADOWED
out vec3 v_shadow;
#endif
out float v_diffuse;
flat out vec4 v_color;
void main() {
    int i = instance_index();
    mat4 model = instance_model(i);
    vec4 world = model * vec4(a_position, 1.0);
    vec3 n = world_normal(model);
    v_to_eye = u_camera_position - world.xyz;
    v_diffuse = max(dot(n, -u_light_direction), 0.0);
#ifndef UNSHADOWED
    // Looked up a little off the surface, along its normal, so lit faces do not shadow themselves.
    v_shadow = (u_shadow_matrix * vec4(world.xyz + n * u_normal_offset, 1.0)).xyz;
#endif
    v_color = u_instances[i + 4];
    gl_Position = u_view_projection * world;
}
)";

constexpr const char* kLowLitFragment = R"(
in vec3 v_to_eye;
#ifndef UNSHADOWED
in vec3 v_shadow;
#endif
in float v_diffuse;
flat in vec4 v_color;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_fog_color;
uniform vec3 u_fog;     // start, end, on
uniform vec4 u_shadow;  // on, strength, and the distance over which shadows fade out (from, to)
uniform sampler2DShadow u_shadow_map;
layout(location = 0) out vec4 o_color;
void main() {
    float distance = length(v_to_eye);
#ifdef UNSHADOWED
    float light = 1.0;
#else
    float fade = clamp((u_shadow.w - distance) / (u_shadow.w - u_shadow.z), 0.0, 1.0);
    float light = 1.0 - u_shadow.x * u_shadow.y * fade * (1.0 - texture(u_shadow_map, v_shadow));
#endif
    vec3 colour = v_color.rgb * (u_ambient + u_light_color * (v_diffuse * light));
    float fog = u_fog.z * clamp((distance - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
    o_color = vec4(mix(colour, u_fog_color, fog), v_color.a);
}
)";

constexpr const char* kDepthVertex = R"(
uniform mat4 u_light_view_projection;
void main() {
    int i = instance_index();
    mat4 model = instance_model(i);
    gl_Position = u_light_view_projection * (model * vec4(a_position, 1.0));
}
)";

constexpr const char* kDepthFragment = R"(
void main() {
}
)";

// The UI in one draw and one program (text from the font atlas and plain quads), when the
// window has a depth buffer.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_textured;
uniform vec2 u_screen;
out vec2 v_uv;
// Colour and texturing are the same at every corner of a quad: flat, not interpolated.
flat out vec4 v_color;
flat out float v_textured;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_textured = a_textured;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(
in vec2 v_uv;
flat in vec4 v_color;
flat in float v_textured;
uniform sampler2D u_atlas;
layout(location = 0) out vec4 o_color;
void main() {
    float coverage = v_textured > 0.5 ? texture(u_atlas, v_uv).r : 1.0;
    o_color = vec4(v_color.rgb, v_color.a * coverage);
}
)";

// Into a window without a depth buffer (the low qualities' case, where the 3D part is scaled
// up), the UI in two programs, drawn in runs of quads of one kind in the UI's order: text from
// the font atlas, and plain colour. Neither branches per pixel (a software renderer shades both
// sides of a branch, and samples textures slowly under one), and plain quads with a colour that
// is interpolated (the same at every corner) take Mesa's software fast path for rectangles,
// which needs a frame buffer without depth and no flat inputs.
constexpr const char* kUiRunVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kUiTextFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_atlas;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = vec4(v_color.rgb, v_color.a * texture(u_atlas, v_uv).r);
}
)";

constexpr const char* kUiPlainFragment = R"(
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = v_color;
}
)";

// The 3D part drawn at a lower resolution, scaled up to the window: one textured rectangle (two
// triangles), which a software renderer draws on its fast path for rectangles when the window
// has no depth buffer; a frame-buffer blit takes its slow general path.
constexpr const char* kUpscaleVertex = R"(
out vec2 v_uv;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                    vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
    v_uv = corners[gl_VertexID];
    gl_Position = vec4(v_uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUpscaleFragment = R"(
in vec2 v_uv;
uniform sampler2D u_frame;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = texture(u_frame, v_uv);
}
)";

const void* byte_offset(std::size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }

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

struct Plane {
    glm::vec3 n;
    float d;
};

std::array<Plane, 6> frustum_planes(const glm::mat4& m) {
    const auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const std::array<glm::vec4, 6> raw = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes{};
    for (std::size_t i = 0; i < 6; ++i) {
        const float len = glm::length(glm::vec3(raw[i]));
        planes[i] = {glm::vec3(raw[i]) / len, raw[i].w / len};
    }
    return planes;
}

bool sphere_visible(const std::array<Plane, 6>& planes, const glm::vec3& c, float r) {
    for (const Plane& p : planes)
        if (glm::dot(p.n, c) + p.d < -r) return false;
    return true;
}

// Whether a caster's shadow (its sphere swept along the light) can reach the volume the planes
// bound: not if the sphere lies outside one plane and the light carries it further away.
bool shadow_may_reach(const std::array<Plane, 6>& planes, const glm::vec3& c, float r, const glm::vec3& light_dir) {
    for (const Plane& p : planes)
        if (glm::dot(p.n, c) + p.d < -r && glm::dot(p.n, light_dir) <= 0.0f) return false;
    return true;
}

// The light's view of the shadowed area: a box around the near part of the camera's view,
// its centre snapped to whole shadow-map texels so shadows do not shimmer as the camera moves.
struct ShadowView {
    glm::mat4 light_view{1.0f};
    glm::mat4 view_projection{1.0f};
    glm::vec3 centre{0.0f};  // in light view space
    float radius = 0.0f;
    float distance = 0.0f;  // shadows end this far from the camera
};

ShadowView fit_shadow(const Camera& camera, float aspect, const glm::vec3& light_dir, float distance, int map_size) {
    const float d = std::clamp(std::min(distance, camera.far), camera.near + 1.0f, 10000.0f);
    const float half_h = d * std::tan(glm::radians(std::clamp(camera.fov, 1.0f, 179.0f)) * 0.5f);
    const float half_w = half_h * aspect;
    const float radius = std::sqrt(0.25f * d * d + half_h * half_h + half_w * half_w);
    const glm::vec3 world_centre = camera.node().position() + camera.node().forward() * (0.5f * d);

    const glm::vec3 up = std::abs(light_dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    ShadowView v;
    v.light_view = glm::lookAtLH(glm::vec3(0.0f), light_dir, up);
    glm::vec3 c = glm::vec3(v.light_view * glm::vec4(world_centre, 1.0f));
    const float texel = 2.0f * radius / static_cast<float>(map_size);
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
};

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
        f.planes[5] = {-f.forward, glm::dot(f.forward, f.eye) + far};
    }
    f.per_vertex_light = settings.per_vertex_light;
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

}  // namespace

struct Renderer::Gpu {
    std::weak_ptr<void> context;
    Window* window = nullptr;  // valid while context is alive
    GlProgram lit, lit_low, lit_low_unshadowed, depth, ui, ui_text, ui_plain, upscale;
    struct {
        GLint view_projection, shadow_matrix, normal_offset, light_direction, light_color, ambient, camera_position,
            fog_color, fog, shadow, shadow_map;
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
    GLuint shadow_fbo = 0, shadow_tex = 0;
    int shadow_size = 0;

    GLuint ui_vao = 0, ui_vbo = 0, ui_ibo = 0;
    std::size_t ui_index_quads = 0;
    bool ui_upload_failed = false;  // logged once until an upload works again
    GLuint atlas_tex = 0;
    int atlas_version = -1;

    bool error_reported = false;
    bool trim_now = false;   // give the allocator's free memory back after this frame
    int trim_in_frames = 0;  // frames until it is given back again
    int frames_since_trim = 0;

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
        return {&lit, &lit_low, &lit_low_unshadowed, &depth, &ui, &ui_text, &ui_plain, &upscale};
    }
    int programs_built() {
        int n = 0;
        for (GlProgram* p : programs()) n += p->id() ? 1 : 0;
        return n;
    }

    Gpu() = default;
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;
    ~Gpu() {
        if (context.expired()) {
            // The window and its context went first; the driver freed everything with it.
            for (GlProgram* p : programs()) p->abandon();
            return;
        }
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
        glDeleteVertexArrays(1, &ui_vao);
        glDeleteBuffers(1, &ui_vbo);
        glDeleteBuffers(1, &ui_ibo);
        glDeleteTextures(1, &atlas_tex);
    }

    // What every frame needs; the programs and meshes are made when first drawn with, so a
    // start-up frame compiles only the shaders it uses.
    void build() {
        GLint align = 0;
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
        instance_align = 1;
        if (align > 0)
            while ((instance_align * sizeof(Instance)) % static_cast<std::size_t>(align) != 0) ++instance_align;
        if (kWindow % instance_align != 0) throw std::runtime_error("unsupported uniform buffer alignment");
        glGenBuffers(1, &instance_buffer);
        for (std::size_t k = 0; k < kMeshKinds; ++k) radius[k] = mesh_bounding_radius(static_cast<MeshKind>(k));
        for (bool planes : {false, true})
            for (std::size_t m = 0; m < meshes.size(); ++m)
                if ((m / kDetails == static_cast<std::size_t>(MeshKind::Plane)) == planes) draw_order.push_back(m);
        build_ui();
    }

    // A lit program: per-pixel light, or per-vertex light at low quality (with or without the
    // shadow lookup). All have the same uniforms; their locations are looked up again when the
    // program changes.
    void use_lit(bool per_vertex, bool unshadowed) {
        GlProgram& program = !per_vertex ? lit : unshadowed ? lit_low_unshadowed : lit_low;
        if (!program.id()) {
            if (!per_vertex)
                program.build("lit", std::string(kInstancedMesh) + kLitVertex, kLitFragment);
            else if (unshadowed)
                program.build("lit-low-unshadowed", std::string("#define UNSHADOWED\n") + kInstancedMesh + kLowLitVertex,
                              std::string("#define UNSHADOWED\n") + kLowLitFragment);
            else
                program.build("lit-low", std::string(kInstancedMesh) + kLowLitVertex, kLowLitFragment);
            glUniformBlockBinding(program.id(), glGetUniformBlockIndex(program.id(), "Instances"), 0);
        }
        program.use();
        if (lit_program == program.id()) return;
        lit_program = program.id();
        const GLuint p = program.id();
        lit_instances.first = program.uniform("u_first");
        lit_instances.copies = program.uniform("u_copies");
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
                 glGetUniformLocation(p, "u_shadow_map")};
    }

    void use_depth() {
        if (depth.id()) {
            depth.use();
            return;
        }
        depth.build("shadow", std::string(kInstancedMesh) + kDepthVertex, kDepthFragment);
        depth_light_view_projection = depth.uniform("u_light_view_projection");
        bind_instances(depth, depth_instances);
        depth.use();
    }

    enum class UiProgram { All, Text, Plain };
    // A UI program, with the window's size set.
    void use_ui(UiProgram which, int width, int height) {
        GlProgram& program = which == UiProgram::All ? ui : which == UiProgram::Text ? ui_text : ui_plain;
        GLint& screen = which == UiProgram::All ? ui_screen : which == UiProgram::Text ? ui_text_screen : ui_plain_screen;
        GLint& atlas = which == UiProgram::All ? ui_atlas : ui_text_atlas;
        if (!program.id()) {
            if (which == UiProgram::All)
                program.build("ui", kUiVertex, kUiFragment);
            else if (which == UiProgram::Text)
                program.build("ui-text", kUiRunVertex, kUiTextFragment);
            else
                program.build("ui-plain", kUiRunVertex, kUiPlainFragment);
            screen = program.uniform("u_screen");
            if (which != UiProgram::Plain) atlas = program.uniform("u_atlas");
        }
        program.use();
        glUniform2f(screen, static_cast<float>(width), static_cast<float>(height));
        if (which != UiProgram::Plain) glUniform1i(atlas, 0);
    }

    // Scales the 3D part's frame buffer up over the whole of the bound (window) frame buffer.
    void draw_upscaled() {
        if (!upscale.id()) {
            upscale.build("upscale", kUpscaleVertex, kUpscaleFragment);
            upscale_frame = upscale.uniform("u_frame");
            glGenVertexArrays(1, &upscale_vao);
        }
        upscale.use();
        glUniform1i(upscale_frame, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, color_tex);
        glBindVertexArray(upscale_vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
    }

    static void bind_instances(GlProgram& program, InstanceUniforms& uniforms) {
        glUniformBlockBinding(program.id(), glGetUniformBlockIndex(program.id(), "Instances"), 0);
        uniforms.first = program.uniform("u_first");
        uniforms.copies = program.uniform("u_copies");
    }

    const MeshGpu& mesh_gpu(std::size_t index) {
        MeshGpu& m = meshes[index];
        if (!m.vao) build_mesh_gpu(m, static_cast<MeshKind>(index / kDetails), static_cast<MeshDetail>(index % kDetails));
        return m;
    }

    void build_mesh_gpu(MeshGpu& m, MeshKind kind, MeshDetail detail) {
        const MeshData one = build_mesh(kind, detail);
        m.count = static_cast<GLsizei>(one.indices.size());
        m.radius = mesh_bounding_radius(kind);
        m.copies = std::clamp<std::size_t>(kMaxCopyVertices / one.vertices.size(), 1, kMaxCopies);
        std::vector<CopyVertex> vertices;
        std::vector<std::uint16_t> indices;
        vertices.reserve(one.vertices.size() * m.copies);
        indices.reserve(one.indices.size() * m.copies);
        for (std::size_t c = 0; c < m.copies; ++c) {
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
        glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, sizeof(CopyVertex), byte_offset(offsetof(CopyVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(CopyVertex),
                              byte_offset(offsetof(CopyVertex, copy)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    // The shadow map at this size (made, or remade when the quality changes it).
    void shadow_map(int size) {
        if (size == shadow_size && shadow_tex) return;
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

    void build_ui() {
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

    // The scaled-down frame buffer at this size.
    void resize(int width, int height) {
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
        fb_width = width;
        fb_height = height;
    }

    // Draws count instances starting at instance `first` of the uploaded buffer; returns the draw calls made.
    int draw_instances(const MeshGpu& m, const InstanceUniforms& u, std::size_t first, std::size_t count) {
        glBindVertexArray(m.vao);
        glUniform1i(u.copies, static_cast<GLint>(m.copies));
        int calls = 0;
        for (std::size_t done = 0; done < count; done += kWindow) {
            const std::size_t n = std::min(kWindow, count - done);
            glBindBufferRange(GL_UNIFORM_BUFFER, 0, instance_buffer,
                              static_cast<GLintptr>((first + done) * sizeof(Instance)),
                              static_cast<GLsizeiptr>(kWindow * sizeof(Instance)));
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

    // Appends a run of instances at an offset the uniform buffer can be bound at; returns where it starts.
    std::size_t append(const std::vector<Instance>& run) {
        const std::size_t start = (upload.size() + instance_align - 1) / instance_align * instance_align;
        upload.resize(start);
        upload.insert(upload.end(), run.begin(), run.end());
        return start;
    }

    // Sorts the live meshes into the lit buckets (visible ones, by mesh, detail, mirroring and
    // see-through colour) and the shadow buckets (casters whose shadow can be seen).
    void collect(const std::vector<MeshRenderer*>& meshes_in_scene, const FrameView& f, Renderer::Stats& stats) {
        for (auto& b : buckets) b.clear();
        for (auto& b : shadow_buckets) b.clear();
        const ShadowView& sv = f.shadow;
        for (MeshRenderer* m : meshes_in_scene) {
            const auto kind = m->kind();
            if (!kind) continue;
            const auto k = static_cast<std::size_t>(*kind);
            const glm::mat4 model = m->node().world_matrix();
            const glm::vec3 centre(model[3]);
            const float scale = std::max(
                {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
            const float radius = this->radius[k] * scale;
            if (f.shadows && m->cast_shadows) {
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
            const float on_screen = depth > radius ? radius / depth * f.pixels_per_unit : kFullDetailPixels;
            const MeshDetail detail = on_screen >= kFullDetailPixels     ? MeshDetail::Full
                                      : on_screen >= kMediumDetailPixels ? MeshDetail::Medium
                                                                         : MeshDetail::Low;
            const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
            // At low quality a mesh wholly beyond the shadow distance skips the shadow lookup.
            const bool unshadowed =
                f.per_vertex_light && (!f.shadows || glm::length(centre - f.eye) - radius > f.shadow.distance);
            buckets[bucket_of(mesh_index(k, detail), unshadowed, mirrored, m->color.a < 0.999f)].push_back(
                {depth, {model, m->color}});
        }
    }

    bool any_lit() const {
        return std::any_of(buckets.begin(), buckets.end(), [](const auto& b) { return !b.empty(); });
    }
    bool any_casters() const {
        return std::any_of(shadow_buckets.begin(), shadow_buckets.end(), [](const auto& b) { return !b.empty(); });
    }

    // One upload for both passes: the lit buckets, then the shadow buckets.
    void upload_instances() {
        upload.clear();
        for (std::size_t b = 0; b < kBuckets; ++b) {
            // Opaque meshes near to far, so hidden parts fail the depth test before shading;
            // see-through ones far to near, so they blend in the right order.
            auto& bucket = buckets[b];
            if (b % 2 == 0)
                std::sort(bucket.begin(), bucket.end(),
                          [](const Drawn& x, const Drawn& y) { return x.depth < y.depth; });
            else
                std::sort(bucket.begin(), bucket.end(),
                          [](const Drawn& x, const Drawn& y) { return x.depth > y.depth; });
            run.clear();
            for (const Drawn& d : bucket) run.push_back(d.instance);
            first[b] = append(run);
        }
        for (std::size_t k = 0; k < kMeshKinds; ++k) shadow_first[k] = append(shadow_buckets[k]);
        // Room for a whole window after the last run: a binding always covers a full block.
        upload.resize(upload.size() + kWindow);
        glBindBuffer(GL_UNIFORM_BUFFER, instance_buffer);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(Instance)), upload.data(),
                     GL_STREAM_DRAW);
    }

    void draw_shadow_map(const FrameView& f, Renderer::Stats& stats) {
        shadow_map(f.shadow_map_size);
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

    void draw_meshes(const FrameView& f, Renderer::Stats& stats) {
        // Clip space -1..1 to shadow-map texture space 0..1.
        const glm::mat4 to_texture =
            glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        const glm::mat4 shadow_matrix = to_texture * f.shadow.view_projection;
        const Camera& camera = *f.camera;
        const auto use_program = [&](bool unshadowed) {
            use_lit(f.per_vertex_light, unshadowed);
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
            glUniform4f(lit_u.shadow, f.shadows ? 1.0f : 0.0f, f.shadow_strength, f.shadow.distance * 0.85f,
                        f.shadow.distance);
            glActiveTexture(GL_TEXTURE1);
            if (!shadow_tex) shadow_map(1);  // the sampler needs a texture even with shadows off
            glBindTexture(GL_TEXTURE_2D, shadow_tex);
            glUniform1i(lit_u.shadow_map, 1);
            glActiveTexture(GL_TEXTURE0);
        };

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Opaque first, then see-through colours blended over them without writing depth.
        for (bool see_through : {false, true}) {
            if (see_through) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            // Planes last (see draw_order); each part with the programs it needs.
            for (bool planes : {false, true}) {
                for (bool unshadowed : {false, true}) {
                    bool program_set = false;
                    for (std::size_t mesh : draw_order) {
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
                            stats.triangles += static_cast<int>(n) * gpu_mesh.count / 3;
                        }
                    }
                }
            }
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glBindVertexArray(0);
    }

#if AT_RENDER_HAS_UI
    // The UI's quads in drawing order, over everything: one upload, then one draw, or (in_runs)
    // a draw per run of one kind.
    void draw_ui(UiSystem& ui_system, int width, int height, bool in_runs, Renderer::Stats& stats) {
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
        while (glGetError() != GL_NO_ERROR) {  // earlier errors are not this upload's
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
        if (const GLenum err = glGetError(); err != GL_NO_ERROR) {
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
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

Renderer& Renderer::create(Engine& engine, Window& window) {
    Renderer& r = engine.system<Renderer>();
    r.attach(engine, window);
    return r;
}

void Renderer::attach(Engine& engine, Window& window) {
    window.make_current();
    auto gpu = std::make_unique<Gpu>();
    gpu->context = window.context_token();
    gpu->window = &window;
    gpu->build();
    gpu_ = std::move(gpu);
    engine_ = &engine;
    window_ = &window;
    drawn_ = false;
}

bool Renderer::attached() const { return gpu_ && !gpu_->context.expired(); }

RenderSettings Renderer::settings_for(RenderQuality quality) {
    switch (quality) {
        // Low's shadows reach 60% as far, so a 512 map keeps about high's texels per metre.
        case RenderQuality::Low: return {512, 0.6f, 0.5f, 0.6f, true};
        case RenderQuality::Medium: return {768, 0.8f, 0.8f, 1.0f};
        case RenderQuality::High: break;
    }
    return {1024, 1.0f, 1.0f, 1.0f};
}

std::optional<RenderQuality> Renderer::quality_from_name(std::string_view name) {
    if (name == "low") return RenderQuality::Low;
    if (name == "medium") return RenderQuality::Medium;
    if (name == "high") return RenderQuality::High;
    return std::nullopt;
}

const char* Renderer::quality_name(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Low: return "low";
        case RenderQuality::Medium: return "medium";
        case RenderQuality::High: break;
    }
    return "high";
}

bool Renderer::draws_into_window(RenderQuality quality) { return settings_for(quality).resolution_scale >= 0.999f; }

RenderQuality Renderer::quality_for_cores(int cores) {
    if (cores <= 2) return RenderQuality::Low;
    if (cores <= 4) return RenderQuality::Medium;
    return RenderQuality::High;
}

RenderQuality Renderer::default_quality() {
    if (const char* env = std::getenv("AT_RENDER_QUALITY"); env && *env) {
        if (auto q = quality_from_name(env)) return *q;
        Log::warningf("AT_RENDER_QUALITY={}: not low, medium or high", env);
    }
    // A software renderer shades on every core the process may use (taskset counts).
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
    return quality_for_cores(std::max(cores, 1));
}

std::pair<int, int> Renderer::size_3d(int width, int height, float resolution_scale, int pixel_budget) {
    double scale = resolution_scale < 0.999f ? resolution_scale : 1.0;
    const double pixels = static_cast<double>(width) * height * scale * scale;
    if (pixel_budget > 0 && pixels > pixel_budget) scale *= std::sqrt(pixel_budget / pixels);
    if (scale >= 0.999) return {width, height};
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

void Renderer::set_quality(RenderQuality quality) {
    quality_ = quality;
    settings_ = settings_for(quality);
}

void Renderer::set_settings(const RenderSettings& settings) {
    settings_ = settings;
    settings_.shadow_map_size = std::clamp(settings_.shadow_map_size, 0, 4096);
    settings_.shadow_distance_scale = std::clamp(settings_.shadow_distance_scale, 0.05f, 1.0f);
    settings_.draw_distance_scale = std::clamp(settings_.draw_distance_scale, 0.05f, 1.0f);
    settings_.resolution_scale = std::clamp(settings_.resolution_scale, 0.25f, 1.0f);
}

void Renderer::present() {
    if (!attached()) return;
    render();
    window_->swap();
    if (gpu_->trim_now) {
        gpu_->trim_now = false;
        gpu_->frames_since_trim = 0;
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
}

void Renderer::render() {
    if (!attached()) return;
    try {
        draw_frame();
    } catch (const std::exception& e) {
        // A driver that cannot build our shaders: say so once, and draw nothing more.
        if (!gpu_->error_reported) Log::errorf("renderer: {}", e.what());
        gpu_->error_reported = true;
    }
}

void Renderer::draw_frame() {
    Gpu& g = *gpu_;
    window_->make_current();
    const int programs_before = g.programs_built();
    stats_ = {};
    const int width = std::max(window_->width(), 1);
    const int height = std::max(window_->height(), 1);
    // The 3D part straight into the window, or into a frame buffer of its own that is then
    // scaled up (smaller, or the window's size when the window has no depth buffer).
    const auto [width3d, height3d] = size_3d(width, height, settings_.resolution_scale, pixel_budget_);
    const bool scaled = width3d != width || height3d != height || !window_->has_depth_buffer();

    engine_->update_world_matrices();
    RenderScene* scene = engine_->find_system<RenderScene>();
    Camera* camera = scene ? scene->active_camera() : nullptr;

    FrameView view;
    bool lit = false;
    if (camera) {
        view = frame_view(*camera, scene->main_light(), width3d, height3d, shadows_, settings_);
        g.collect(scene->meshes(), view, stats_);
        // With no casters the shadow map would only be cleared and every surface lit: the same
        // picture as no shadows. A pass with nothing to draw is left out, so a frame of UI over
        // an empty scene (the start-up screens) builds no 3D shader at all.
        view.shadows = view.shadows && g.any_casters();
        lit = g.any_lit();
    }
    // A frame with nothing lit in view is the sky colour alone: cleared straight in the window,
    // with no frame buffer of its own and nothing to scale up (no upscale shader built for the
    // start-up screens).
    const bool own_target = scaled && lit;
    GLuint target = 0;
    if (own_target) {
        g.resize(width3d, height3d);
        target = g.fbo;
    }
    const int target_width = own_target ? width3d : width, target_height = own_target ? height3d : height;

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, target_width, target_height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const glm::vec4 sky = camera ? camera->clear_color : glm::vec4(0.08f, 0.08f, 0.1f, 1.0f);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        if (lit || view.shadows) g.upload_instances();
        if (view.shadows) {
            g.draw_shadow_map(view, stats_);
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, target_width, target_height);
        }
        if (lit) g.draw_meshes(view, stats_);
    }
    if (own_target) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        g.draw_upscaled();
    }
    // The UI at the window's own resolution, over the 3D part.
#if AT_RENDER_HAS_UI
    if (auto* ui = engine_->find_system<UiSystem>()) g.draw_ui(*ui, width, height, !window_->has_depth_buffer(), stats_);
#endif
    drawn_ = true;
    // Building a program (and the driver's code for it, made at its first draws) leaves megabytes
    // of the compiler's scratch memory free but kept by the allocator: present() gives it back
    // once the frame is shown, and again half a second later.
    if (g.programs_built() != programs_before) {
        g.trim_now = true;
        g.trim_in_frames = 30;
    } else if (g.trim_in_frames > 0 && --g.trim_in_frames == 0) {
        g.trim_now = true;
    } else if (++g.frames_since_trim >= kTrimEveryFrames) {
        // The driver's per-frame buffers leave free pages between them as they come and go;
        // given back every two seconds they do not pile up (a trim takes about half a millisecond).
        g.trim_now = true;
    }

    if (const GLenum err = glGetError(); err != GL_NO_ERROR && !g.error_reported) {
        g.error_reported = true;
        Log::errorf("renderer: OpenGL error 0x{:x}", static_cast<unsigned>(err));
    }
}

std::vector<unsigned char> Renderer::read_pixels(int& width, int& height) {
    width = height = 0;
    if (!attached()) return {};
    // The shown frame is gone with the swap: draw it again into the window's back buffer
    // (not shown) and read that.
    render();
    window_->make_current();
    width = std::max(window_->width(), 1);
    height = std::max(window_->height(), 1);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> flipped(row * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // OpenGL's rows start at the bottom.
    std::vector<unsigned char> pixels(flipped.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * row],
                    &flipped[static_cast<std::size_t>(height - 1 - y) * row], row);
    return pixels;
}

bool Renderer::screenshot(const std::string& path) {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba = read_pixels(w, h);
    if (rgba.empty()) {
        Log::errorf("screenshot {}: there is no window to read", path);
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    if (!write_png(path, w, h, 3, rgb.data())) {
        Log::errorf("screenshot {}: cannot write the file", path);
        return false;
    }
    Log::infof("screenshot {} ({}x{})", path, w, h);
    return true;
}

}  // namespace engine
