#include "engine/render/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Png.h"
#include "engine/render/RenderGpu.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Window.h"
#if AT_RENDER_HAS_UI
#include "engine/ui/UiSystem.h"
#endif

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace engine {

using namespace render_detail;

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
        // Low's shadows reach 60% as far, so a 512 map keeps about high's texels per metre. Its
        // sky is the plain colour: one shader program less (its compiled code is memory).
        case RenderQuality::Low: return {512, 0.6f, 0.5f, 0.6f, true, false};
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

int Renderer::programs_built() const { return gpu_ ? gpu_->programs_built() : 0; }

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
        view.time = static_cast<float>(engine_->time());
        view.medium_surfaces = quality_ == RenderQuality::Medium;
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

    // In a browser glGetError waits for the GPU process to finish what it was given, a stall
    // each frame: there the (sticky) error flag is read every few seconds instead.
#if defined(__EMSCRIPTEN__)
    constexpr unsigned kErrorCheckEvery = 256;
#else
    constexpr unsigned kErrorCheckEvery = 1;
#endif
    if (++g.frames_since_error_check < kErrorCheckEvery || g.error_reported) return;
    g.frames_since_error_check = 0;
    if (const GLenum err = glGetError(); err != GL_NO_ERROR) {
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
