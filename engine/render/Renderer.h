#pragma once
// Renderer: draws the engine's RenderScene into its window once per frame (present):
//   1. a shadow map (1024 x 1024 at high quality) from the main light, over the part of the
//      view near the camera;
//   2. lit, coloured meshes (Lambert, ambient, a little specular), instanced per mesh, under
//      the active camera with its sky colour and linear fog; see-through colours after the rest
//      (at low quality the sunlight is worked out per vertex, without the highlight);
//   3. the UI draw list on top, with alpha blending (text from the font atlas).
// It draws straight into the window, or, at a resolution scale below 1 (or into a window
// made without a depth buffer), the 3D part into a frame buffer of its own that is scaled up
// (one textured rectangle) before the UI goes on top. A screenshot draws the
// frame again and reads it back before it is shown. Only windowed runs have a renderer:
// headless runs never create one.
//
// Quality levels trade looks for speed on slow machines (a software renderer on two cores):
// the shadow map's size and reach, how far meshes are drawn and the 3D resolution. A new
// renderer draws at high quality; the game picks one at start (engine/platform/QualityPolicy.h).
#include "engine/core/System.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class Window;

enum class RenderQuality { Low, Medium, High };

struct RenderSettings {
    int shadow_map_size = 1024;          // texels on a side; 0 draws no shadows
    float shadow_distance_scale = 1.0f;  // of each light's shadow distance
    float draw_distance_scale = 1.0f;    // of the camera's far plane: meshes beyond are not drawn
    float resolution_scale = 1.0f;       // the 3D part at this fraction of the window's pixels
    bool per_vertex_light = false;       // sunlight per vertex and no highlights (cheaper pixels)
    bool sky_gradient = true;            // the sky from the fog at the horizon up, with the sun's glow
};

class Renderer : public System {
public:
    struct Stats {
        int draw_calls = 0;
        int instances = 0;         // meshes drawn in the lit pass
        int culled = 0;            // meshes outside the view
        int shadow_instances = 0;  // meshes in the shadow map
        bool shadow_map_kept = false;  // the map of an earlier frame, its casters and light unchanged
        int ui_quads = 0;
        int triangles = 0;  // of meshes, both passes
    };

    Renderer();
    ~Renderer() override;

    // The engine's renderer, drawing into this window (whose GL context must be current).
    // Throws std::runtime_error when the GL resources cannot be made.
    static Renderer& create(Engine& engine, Window& window);
    void attach(Engine& engine, Window& window);
    bool attached() const;

    int order() const override { return 900; }  // after animation and audio
    void present() override;                    // render(), then show it in the window

    // Draws one frame into the renderer's frame buffer and copies it to the window's back buffer.
    void render();
    // The last frame as RGBA rows, top row first (renders one first if none was drawn yet).
    std::vector<unsigned char> read_pixels(int& width, int& height);
    // Writes the last frame to a PNG file; false (and an error line) when it cannot.
    bool screenshot(const std::string& path);

    const Stats& stats() const { return stats_; }
    // GL programs built so far (each is built when first drawn with).
    int programs_built() const;
    // Shadows on or off for every light (for slow machines).
    void set_shadows(bool on) { shadows_ = on; }

    // Quality: may change between any two frames.
    void set_quality(RenderQuality quality);
    RenderQuality quality() const { return quality_; }
    // Settings of one's own (values clamped to what makes sense); quality() stays as it was.
    void set_settings(const RenderSettings& settings);
    const RenderSettings& settings() const { return settings_; }
    static RenderSettings settings_for(RenderQuality quality);
    // "low", "medium", "high".
    static std::optional<RenderQuality> quality_from_name(std::string_view name);
    static const char* quality_name(RenderQuality quality);
    // Whether this quality draws the world straight into the window, which then needs a depth
    // buffer of its own (WindowOptions::depth_buffer); the others draw into their own.
    static bool draws_into_window(RenderQuality quality);

private:
    void draw_frame();

    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
    Engine* engine_ = nullptr;
    Window* window_ = nullptr;
    Stats stats_;
    bool shadows_ = true;
    bool drawn_ = false;
    RenderQuality quality_ = RenderQuality::High;
    RenderSettings settings_ = settings_for(RenderQuality::High);
};

}  // namespace engine
