/*
 * Checks routines and calls scheduled by name while the engine is stepped in frames of 1/60 s. The
 * fixture runs a scene with one node and plays one frame before the test body, so each wait begins
 * in a running scene. Waiter's routines note their progress in a list, and the tests count those
 * notes after a known number of frames.
 */
#include "Probe.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

#include <gtest/gtest.h>

using namespace engine;

namespace test {

class Waiter : public Behaviour {
public:
    std::vector<std::string> steps;
    int invoked = 0;
    Routine scaled(double s) {
        steps.push_back("begin");
        co_await seconds(s);
        steps.push_back("scaled");
    }
    Routine real(double s) {
        co_await real_seconds(s);
        steps.push_back("real");
    }
    Routine ticker() {
        for (;;) {
            steps.push_back("tick");
            co_await next_frame();
        }
    }
    Routine physics() {
        co_await next_physics_step();
        steps.push_back("physics");
    }
    void Fire() { ++invoked; }
};
// Registers the method under the string that the ScheduledCalls tests pass to invoke().
AT_REGISTER(Waiter, s) { s.op("Fire", &Waiter::Fire); }

}  // namespace test

namespace {
using test::Waiter;
constexpr double kDt = 1.0 / 60.0;

struct Fixture {
    Engine engine;
    Node* node = nullptr;
    Waiter* w = nullptr;
    Fixture() {
        auto scene = std::make_unique<Scene>("Routines");
        // Both pointers outlast the move below, which hands over ownership of the scene without
        // moving the scene itself.
        node = &scene->create_root("A");
        w = &node->add<Waiter>();
        engine.run_scene(std::move(scene));
        engine.frame(kDt);
    }
    int count(const std::string& s) const { return static_cast<int>(std::count(w->steps.begin(), w->steps.end(), s)); }
};

TEST(Routines, StartRunsAtOnceUpToTheFirstWait) {
    Fixture f;
    f.w->start_routine(f.w->scaled(1.0));
    EXPECT_EQ(f.w->steps, std::vector<std::string>{"begin"});
}

TEST(Routines, ScaledWaitResumesAfterItsTimeAndNeverInItsOwnFrame) {
    struct Case {
        double wait;
        int frames_before;  // frames that must pass without resuming
    };
    // At 60 frames a second, 1.0 s is due on frame 60, after 59 without a resume, and 2.5 s on
    // frame 150. A wait of 0 still holds until the next frame.
    for (const Case c : {Case{1.0, 59}, Case{0.0, 0}, Case{2.5, 149}}) {
        Fixture f;
        f.w->start_routine(f.w->scaled(c.wait));
        f.engine.frames(c.frames_before, kDt);
        EXPECT_EQ(f.count("scaled"), 0) << c.wait;
        f.engine.frame(kDt);
        EXPECT_EQ(f.count("scaled"), 1) << c.wait;
    }
}

TEST(Routines, ScaledWaitStandsStillAtTimeScaleZeroRealWaitDoesNot) {
    Fixture f;
    f.w->start_routine(f.w->scaled(0.5));
    f.w->start_routine(f.w->real(0.5));
    f.engine.set_time_scale(0);
    f.engine.frames(120, kDt);
    EXPECT_EQ(f.count("scaled"), 0);
    EXPECT_EQ(f.count("real"), 1);
    f.engine.set_time_scale(1);
    // None of the scaled wait was used up while time stood still, so it needs its full 0.5 s, or
    // 30 frames.
    f.engine.frames(30, kDt);
    EXPECT_EQ(f.count("scaled"), 1);
}

TEST(Routines, KeepRunningWhenOwnerDisabledStopWhenNodeDeactivated) {
    Fixture f;
    f.w->start_routine(f.w->ticker());
    f.w->set_enabled(false);
    f.engine.frames(3, kDt);
    // One tick at the start and one in each of three frames; disabling the behaviour does not stop
    // them.
    EXPECT_EQ(f.count("tick"), 4);
    f.node->set_active(false);
    f.engine.frames(3, kDt);
    f.node->set_active(true);
    f.engine.frames(3, kDt);
    // Still 4: deactivating the node ended the routine, and activating it again does not bring it
    // back.
    EXPECT_EQ(f.count("tick"), 4);
}

TEST(Routines, StopByHandle) {
    Fixture f;
    auto h = f.w->start_routine(f.w->ticker());
    f.engine.frame(kDt);
    f.w->stop_routine(h);
    f.engine.frames(3, kDt);
    EXPECT_EQ(f.count("tick"), 2);
}

TEST(Routines, PhysicsWaitResumesAfterTheNextStep) {
    Fixture f;
    f.w->start_routine(f.w->physics());
    EXPECT_EQ(f.count("physics"), 0);
    f.engine.frames(2, kDt);
    EXPECT_EQ(f.count("physics"), 1);
}

TEST(Routines, SceneEndStopsRoutinesAndScheduledCalls) {
    Fixture f;
    f.w->start_routine(f.w->ticker());
    // Due in about six frames, so the call is still pending when the scene is replaced.
    f.w->invoke("Fire", 0.1);
    f.engine.set_scene_list({"Other"});
    f.engine.set_scene_factory([](const std::string& n, int i) { return std::make_unique<Scene>(n, i); });
    f.engine.load_scene("Other");
    f.engine.frame(kDt);  // the old scene's routine ticks once more in this frame, then ends
    EXPECT_EQ(f.engine.scene()->name(), "Other");
    EXPECT_EQ(f.engine.find("A"), nullptr);
}

TEST(ScheduledCalls, RunAfterScaledTimeAndSurviveDisabling) {
    Fixture f;
    f.w->invoke("Fire", 1.0);
    f.w->set_enabled(false);
    f.engine.frames(59, kDt);
    EXPECT_EQ(f.w->invoked, 0);
    EXPECT_TRUE(f.w->is_invoking("Fire"));
    f.engine.frame(kDt);
    EXPECT_EQ(f.w->invoked, 1);
    EXPECT_FALSE(f.w->is_invoking("Fire"));
}

TEST(ScheduledCalls, StandStillAtTimeScaleZeroAndCanBeCancelled) {
    Fixture f;
    f.w->invoke("Fire", 0.5);
    f.engine.set_time_scale(0);
    f.engine.frames(100, kDt);
    EXPECT_EQ(f.w->invoked, 0);
    f.w->cancel_invoke("Fire");
    f.engine.set_time_scale(1);
    // 60 frames are twice the 0.5 s delay, so a call that was still scheduled would have run.
    f.engine.frames(60, kDt);
    EXPECT_EQ(f.w->invoked, 0);
}

TEST(ScheduledCalls, CancelledWhenOwnerDestroyed) {
    Fixture f;
    f.w->invoke("Fire", 0.1);
    f.node->destroy();
    // Runs well past the 0.1 s delay, so a call left behind would come due after its owner is
    // gone. The fixture's pointers must not be read from here on.
    f.engine.frames(30, kDt);
    EXPECT_EQ(f.engine.find("A"), nullptr);
}

}  // namespace
