#pragma once
// Renderer: draws the engine's RenderScene into its window once per frame (present):
//   1. a shadow map (1536 x 1536) from the main light, over the part of the view near the camera;
//   2. lit, coloured meshes (Lambert, ambient, a little specular), instanced per mesh, under
//      the active camera with its sky colour and linear fog; see-through colours after the rest;
//   3. the UI draw list on top, with alpha blending (text from the font atlas).
// It draws into its own frame buffer and copies that to the window, so a screenshot can be
// read back at any time. Only windowed runs have a renderer: headless runs never create one.
#include "engine/core/System.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Window;

class Renderer : public System {
public:
    struct Stats {
        int draw_calls = 0;
        int instances = 0;         // meshes drawn in the lit pass
        int culled = 0;            // meshes outside the view
        int shadow_instances = 0;  // meshes drawn into the shadow map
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
    // Shadows on or off for every light (for slow machines).
    void set_shadows(bool on) { shadows_ = on; }

private:
    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
    Engine* engine_ = nullptr;
    Window* window_ = nullptr;
    Stats stats_;
    bool shadows_ = true;
    bool drawn_ = false;
};

}  // namespace engine
