/*
 * Opens an SDL window with an OpenGL context, passes its events on and shows finished frames. The
 * constructor goes from SDL video through the GL attributes to the window and then the context,
 * and the destructor takes these down in reverse. poll() brings the cached pixel size and the quit
 * flag up to date before the caller's callback sees an event, so code run from there reads current
 * values.
 */
#include "engine/render/Window.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>

#include <stdexcept>

namespace engine {
namespace {

[[noreturn]] void fail(const char* what) { throw std::runtime_error(fmt::format("{}: {}", what, SDL_GetError())); }

}  // namespace

Window::Window(const WindowOptions& o) : offscreen_(o.offscreen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("cannot start SDL video");
#if defined(AT_GLES)
    // SDL applies these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.depth_buffer ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= o.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    // A constructor that throws gets no destructor call, so each failure below undoes by hand what
    // was already made.
    if (!window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail("cannot open a window");
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail("cannot create an OpenGL context");
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (SDL_GL_SetSwapInterval(o.vsync ? 1 : 0) != 0 && o.vsync) Log::info("vsync is not available here");
    // The driver may grant another depth than was asked for, and has_depth_buffer() should tell
    // what is really there. The requested value stands in when the query fails.
    if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth_bits_) != 0) depth_bits_ = o.depth_buffer ? 24 : 0;
    token_ = std::make_shared<int>(0);
    refresh_size();
    Log::infof("window {}x{} on {} ({}, {})", width_, height_, SDL_GetCurrentVideoDriver(),
               reinterpret_cast<const char*>(glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

Window::~Window() {
    // The token goes first, so holders of GL objects find it expired before the context is
    // deleted.
    token_.reset();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::poll(const std::function<void(const SDL_Event&)>& on_event) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    refresh_size();
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    quit_ = true;
                break;
            case SDL_KEYDOWN:
                // Key repeats are skipped, or holding F11 would flip the mode again and again.
                if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) toggle_fullscreen();
                break;
            default:
                break;
        }
        if (on_event) on_event(e);
    }
    return !quit_;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::make_current() { SDL_GL_MakeCurrent(window_, context_); }

void Window::set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::warningf("cannot switch fullscreen: {}", SDL_GetError());
        return;
    }
    // Set after the switch succeeded, so a failed attempt leaves the flag matching the window.
    fullscreen_ = on;
    refresh_size();
}

void Window::refresh_size() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // Falls back to the window's size in screen units when no drawable size is reported.
    if (width_ <= 0 || height_ <= 0) SDL_GetWindowSize(window_, &width_, &height_);
}

}  // namespace engine
