#pragma once
// Window: the game's SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 when built
// with AT_GLES), functions loaded through libepoxy. 1280 x 720 and resizable by default;
// F11 toggles desktop fullscreen. Offscreen mode keeps the window hidden, for screenshots
// in tests and automation (with SDL_VIDEODRIVER=offscreen no display server is needed).
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Animal Transport";
    bool offscreen = false;
    bool vsync = true;
    bool resizable = true;
    // A depth buffer of the window's own, for a renderer that draws the world straight into
    // it; one that draws into its own smaller frame buffer and scales up needs none (a depth
    // buffer the window's size is 3.5 MiB at 1280 x 720).
    bool depth_buffer = true;
};

class Window {
public:
    // Throws std::runtime_error (with SDL's reason) when no window or GL context can be made.
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event (quit, resize, F11) and hands each one to on_event.
    // Returns false once the window was asked to close.
    bool poll(const std::function<void(const SDL_Event&)>& on_event = {});
    void swap();
    // Makes this window's GL context the current one (a no-op when it already is).
    void make_current();

    // The drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    bool offscreen() const { return offscreen_; }
    // Whether the window's own frame buffer has a depth buffer.
    bool has_depth_buffer() const { return depth_bits_ > 0; }
    bool quit_requested() const { return quit_; }
    void request_quit() { quit_ = true; }
    bool fullscreen() const { return fullscreen_; }
    void set_fullscreen(bool on);
    void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

    SDL_Window* sdl_window() const { return window_; }
    // Stays alive exactly as long as the GL context: holders of GL objects check it before
    // deleting them.
    std::weak_ptr<void> context_token() const { return token_; }

private:
    void refresh_size();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::shared_ptr<void> token_;
    int width_ = 0;
    int height_ = 0;
    int depth_bits_ = 0;
    bool offscreen_ = false;
    bool fullscreen_ = false;
    bool quit_ = false;
};

}  // namespace engine
