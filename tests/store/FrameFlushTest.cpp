// The engine saves a frame's writes before the frame ends: a process killed right after a
// frame in which a script wrote loses nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/store/StoreSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class Writer : public engine::Behaviour {
public:
    void update() override {
        auto& s = engine::save_store();
        s.set_int("SLevel", s.get_int("SLevel") + 1);
        s.set_string("user", "Ada");
    }
};

TEST(FrameFlush, KillRightAfterAFrameLosesNothing) {
    const auto dir = std::filesystem::temp_directory_path() / ("at_frame_flush_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const auto file = dir / "save.db";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* engine = new engine::Engine();  // never destroyed: the process is killed
        engine->system<engine::StoreSystem>().open(file);
        auto scene = std::make_unique<engine::Scene>("S");
        scene->create_root("W").add<Writer>();
        engine->run_scene(std::move(scene));
        engine->frames(3, 1.0 / 60);
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    engine::SaveStore store(file);
    EXPECT_EQ(store.get_int("SLevel"), 3);
    EXPECT_EQ(store.get_string("user"), "Ada");
    std::filesystem::remove_all(dir);
}

}  // namespace
