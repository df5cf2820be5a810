/*
 * Builds small shader programs in a hidden window's GL context and checks when a build compiles
 * and when it loads a stored binary. SetUp makes the window first, since the driver query needs a
 * current context, then points the process-wide cache at an empty folder. Each test builds
 * programs and judges them by from_cache() and by the files in that folder. TearDown switches the
 * cache off before deleting the folder.
 */
#include "engine/render/GlProgram.h"
#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace engine;

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
)";
constexpr const char* kFragment = R"(
uniform vec4 u_colour;
layout(location = 0) out vec4 o_color;
void main() { o_color = u_colour; }
)";

class ProgramCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver the caller has already set in the environment.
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
        if (formats <= 0) GTEST_SKIP() << "this driver keeps no program binaries";
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("at-programs-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        GlProgram::set_binary_cache(folder_);
    }
    void TearDown() override {
        GlProgram::set_binary_cache({});
        std::error_code ec;
        // The path is still empty when SetUp skipped early, because TearDown runs after a skip
        // too.
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    std::vector<std::filesystem::path> files() const {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        // With an error code, a missing folder gives an empty list instead of an exception.
        for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) out.push_back(e.path());
        return out;
    }

    std::unique_ptr<Window> window_;
    std::filesystem::path folder_;
};

}  // namespace

// The first build compiles and stores the program; the next one loads it, uniforms and all.
TEST_F(ProgramCacheTest, ALinkedProgramIsStoredAndLoadedTheNextTime) {
    GlProgram first;
    first.build("flat", kVertex, kFragment);
    EXPECT_FALSE(first.from_cache());
    ASSERT_EQ(files().size(), 1u);

    GlProgram second;
    second.build("flat", kVertex, kFragment);
    EXPECT_TRUE(second.from_cache());
    EXPECT_NE(second.id(), 0u);
    // A uniform that isn't found has location -1, so 0 or more shows that lookup works on a loaded
    // binary.
    EXPECT_GE(second.uniform("u_colour"), 0);

    // Other sources are another program: compiled, and kept beside the first.
    GlProgram other;
    // The name stays "flat", so only the changed fragment source can tell the two programs apart.
    other.build("flat", kVertex, "layout(location = 0) out vec4 o_color;\nvoid main() { o_color = vec4(1.0); }\n");
    EXPECT_FALSE(other.from_cache());
    EXPECT_EQ(files().size(), 2u);
}

// A damaged or foreign file is never trusted: the program is compiled and the file replaced.
TEST_F(ProgramCacheTest, AFileTheDriverRefusesIsRebuiltAndReplaced) {
    {
        GlProgram p;
        p.build("flat", kVertex, kFragment);
    }
    ASSERT_EQ(files().size(), 1u);
    const auto file = files().front();
    for (const std::string& bad : {std::string("ATPB\1\0\0\0garbage that no driver takes"), std::string("ATP"),
                                   std::string()}) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before build() looks for them.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        GlProgram p;
        p.build("flat", kVertex, kFragment);
        EXPECT_FALSE(p.from_cache()) << "file of " << bad.size() << " bytes";
        EXPECT_GE(p.uniform("u_colour"), 0);
        GlProgram again;
        again.build("flat", kVertex, kFragment);
        EXPECT_TRUE(again.from_cache()) << "file of " << bad.size() << " bytes";
    }
}

// With no cache folder set nothing is written anywhere.
TEST_F(ProgramCacheTest, NoFolderNoCache) {
    GlProgram::set_binary_cache({});
    GlProgram p;
    p.build("flat", kVertex, kFragment);
    EXPECT_FALSE(p.from_cache());
    // folder_ still holds the path SetUp chose, so this looks where files would have gone.
    EXPECT_TRUE(files().empty());
}
