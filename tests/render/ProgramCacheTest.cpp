#include "engine/render/GlProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
)";
constexpr const char* kFragment = R"(
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = u_color; }
)";

// A hidden window of its own; "Render" leads the name as for every suite that opens one (the
// sanitizer run checks those without leak detection: the GL driver keeps allocations of its own).
class RenderProgramCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.width = 32;
        o.height = 32;
        o.offscreen = true;
        o.vsync = false;
        try {
            window_ = std::make_unique<Window>(o);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no OpenGL context can be made here: " << e.what();
        }
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats <= 0) GTEST_SKIP() << "this driver hands out no program binaries";
        dir_ = fs::temp_directory_path() / ("at-program-cache-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        program_cache::set_directory(dir_);
    }
    void TearDown() override {
        program_cache::set_directory(fs::path());
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string cache_key() const {
        return program_cache::key(std::string(glsl_header()) + kVertex, std::string(glsl_header()) + kFragment);
    }

    // The colour a program draws over the whole window.
    std::array<int, 3> draw_with(const GlProgram& program) {
        const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        GLuint vao = 0, vbo = 0;
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glViewport(0, 0, 32, 32);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        program.use();
        glUniform4f(program.uniform("u_color"), 1.0f, 0.5f, 0.25f, 1.0f);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        unsigned char px[4] = {};
        glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        return {px[0], px[1], px[2]};
    }

    std::unique_ptr<Window> window_;
    fs::path dir_;
};

}  // namespace

// The first build compiles and stores the program; the next one links it from the stored
// binary and draws the same.
TEST_F(RenderProgramCacheTest, AStoredProgramLinksAgainWithoutCompilingAndDrawsTheSame) {
    GlProgram first;
    first.build("test", kVertex, kFragment);
    const fs::path file = program_cache::file_for(cache_key());
    ASSERT_TRUE(fs::exists(file));
    const auto compiled = draw_with(first);
    EXPECT_NEAR(compiled[0], 255, 1);
    EXPECT_NEAR(compiled[1], 128, 1);
    EXPECT_NEAR(compiled[2], 64, 1);

    const GLuint from_cache = program_cache::load(cache_key());
    ASSERT_NE(from_cache, 0u);
    glDeleteProgram(from_cache);

    GlProgram second;
    second.build("test", kVertex, kFragment);
    EXPECT_EQ(draw_with(second), compiled);
    // A changed source is another program: not taken from this file.
    EXPECT_EQ(program_cache::load(program_cache::key("other", "sources")), 0u);
}

// A file that is damaged, cut short or stored for other sources is never handed to the
// driver: the program is compiled again and the file replaced.
TEST_F(RenderProgramCacheTest, ADamagedFileIsCompiledAgainAndReplaced) {
    GlProgram good;
    good.build("test", kVertex, kFragment);
    const fs::path file = program_cache::file_for(cache_key());
    std::string stored;
    {
        std::ifstream in(file, std::ios::binary);
        stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(stored.size(), 64u);
    std::string flipped = stored;
    flipped[flipped.size() - 10] ^= 0x5A;
    const std::string cases[] = {"", "not a program", stored.substr(0, stored.size() / 2), flipped};
    for (const std::string& damaged : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(program_cache::load(cache_key()), 0u) << damaged.size() << " bytes";
        GlProgram again;
        again.build("test", kVertex, kFragment);
        EXPECT_NE(again.id(), 0u);
        EXPECT_EQ(draw_with(again), draw_with(good));
        const GLuint replaced = program_cache::load(cache_key());
        EXPECT_NE(replaced, 0u) << "the damaged file is replaced by a good one";
        glDeleteProgram(replaced);
    }
}

// With the cache off nothing is written and programs still build.
TEST_F(RenderProgramCacheTest, OffMeansNothingStored) {
    program_cache::set_directory(fs::path());
    EXPECT_TRUE(program_cache::directory().empty());
    GlProgram p;
    p.build("test", kVertex, kFragment);
    EXPECT_NE(p.id(), 0u);
    EXPECT_FALSE(fs::exists(dir_));
}
