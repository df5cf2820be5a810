/*
 * Checks that a window passes on events, remembers a quit request, changes size together with its
 * renderer and may be destroyed before the engine. Both tests open their window through one helper
 * and skip themselves when it returns null, so a machine without OpenGL reports skips, not
 * failures. Events wait in SDL's queue until the window is polled, so each check of the window's
 * state follows a poll.
 */
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace engine;

namespace {

std::unique_ptr<Window> open_hidden(int width, int height, std::string& why) {
    // The final 0 leaves a driver already set in the environment alone, so a run can choose its
    // own.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.offscreen = true;
    o.vsync = false;
    try {
        return std::make_unique<Window>(o);
    } catch (const std::exception& e) {
        why = e.what();
        return nullptr;
    }
}

}  // namespace

// The event pump hands every event on and reports a request to close.
TEST(WindowEvents, PollPassesEventsOnAndReportsQuit) {
    std::string why;
    auto window = open_hidden(64, 48, why);
    if (!window) GTEST_SKIP() << "no OpenGL context can be made here: " << why;
    EXPECT_EQ(window->width(), 64);
    EXPECT_EQ(window->height(), 48);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    int keys = 0;
    EXPECT_TRUE(window->poll([&](const SDL_Event& e) { keys += e.type == SDL_KEYDOWN ? 1 : 0; }));
    EXPECT_EQ(keys, 1);
    EXPECT_FALSE(window->quit_requested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window->poll());
    EXPECT_TRUE(window->quit_requested());
    // The queue has no new quit event by now, so the answer has to come from remembered state.
    EXPECT_FALSE(window->poll()) << "quit stays reported";
}

// A resized window gets a frame buffer of its new size; screenshots follow it.
TEST(WindowEvents, RendererFollowsTheWindowSize) {
    std::string why;
    auto window = open_hidden(64, 48, why);
    if (!window) GTEST_SKIP() << "no OpenGL context can be made here: " << why;
    {
        // Declared after the window, so it is destroyed at the closing brace while the window
        // still exists.
        Engine engine;
        Renderer& renderer = Renderer::create(engine, *window);
        engine.frame(1.0 / 60);
        int w = 0, h = 0;
        renderer.read_pixels(w, h);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);

        SDL_SetWindowSize(window->sdl_window(), 100, 80);
        window->poll();
        EXPECT_EQ(window->width(), 100);
        EXPECT_EQ(window->height(), 80);
        engine.frame(1.0 / 60);
        const auto pixels = renderer.read_pixels(w, h);
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 80);
        // Four elements a pixel: 100 * 80 * 4 = 32000.
        EXPECT_EQ(pixels.size(), 100u * 80u * 4u);
    }
    // The renderer's engine is gone first here; the other order must be safe too.
    Engine engine;
    Renderer::create(engine, *window);
    window.reset();
    engine.frame(1.0 / 60);
    EXPECT_FALSE(engine.system<Renderer>().attached());
}
