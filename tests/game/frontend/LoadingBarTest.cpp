/*
 * Checks how the loading bars fill, what their labels read and when they let the scene change. Two
 * mechanisms are covered: progress_bar_load runs as a routine after a single start, while
 * timed_bar_frame is called once a frame and driven by a flag. BarLoader and TimedBar are small
 * scripts that hold what each needs, and their fixtures wire them to a loading panel before the
 * first frame. The tests then step time and read the bar, the label and the current scene; the
 * last one does the same for AsyncLoader.
 */
#include "FrontendFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/flow/AsyncLoader.h"
#include "game/flow/LoadingBar.h"

#include <gtest/gtest.h>

namespace {

using test::FrontendFixture;

// A script that starts the progress-bar load of "Gameplay" and records every label it writes
// (in a list that outlives its scene).
struct BarLoader : engine::Behaviour {
    engine::Ref<engine::Slider> bar;
    engine::Ref<engine::Text> label;
    // Points into the fixture, because the script goes away with its scene at the switch and the
    // labels are read after that.
    std::vector<std::string>* labels = nullptr;
    void begin() {
        // The callback copies the label's text each time it is called. It captures this, so it may
        // run only while the script exists.
        start_routine(game::progress_bar_load(bar, label, "Gameplay", 0.1f, [this] { labels->push_back(label->text); }));
    }
};

struct ProgressBar : FrontendFixture {
    BarLoader* loader = nullptr;
    engine::Slider* bar = nullptr;
    std::vector<std::string> labels;
    ProgressBar() {
        engine::Node& screen = node("Screen");
        auto panel = loading_panel(screen);
        // loading_panel() returns the panel hidden, so it has to be switched on here.
        panel.panel->set_active(true);
        bar = panel.bar;
        loader = &screen.add<BarLoader>();
        loader->bar = panel.bar;
        loader->label = panel.label;
        loader->labels = &labels;
        run();
        frames(1);
    }
};

TEST(ProgressBarLoad, ShowsTheBarForTenSecondsAndSwitchesAtOneHundredPercent) {
    ProgressBar p;
    p.loader->begin();
    EXPECT_TRUE(p.labels.empty());  // the load begins a frame later
    p.frames(1);
    EXPECT_TRUE(engine::Log::contains("Pro :0"));
    // One frame of the load has already run by now; the tolerance of three frames covers it.
    const double shown = p.seconds_until_scene_change(12.0);
    EXPECT_EQ(p.scene_name(), "Gameplay");
    EXPECT_NEAR(shown, 10.0, 0.05);  // the load was ready at once; the bar still took 10 s
    ASSERT_FALSE(p.labels.empty());
    EXPECT_EQ(p.labels.back(), "<size=35>100%</size>");
    EXPECT_EQ(p.labels.front(), "<size=35>0%</size>");
    // A single entry shows that the scene was built once, not again at the switch.
    EXPECT_EQ(p.built, std::vector<std::string>{"Gameplay"});
}

TEST(ProgressBarLoad, StandsStillAndNeverSwitchesWhileTimeIsStopped) {
    ProgressBar p;
    // Stopped before begin(), so the bar gets no moving time at all.
    p.engine.set_time_scale(0);
    p.loader->begin();
    p.seconds(20);
    EXPECT_EQ(p.scene_name(), "LevelSelection");
    EXPECT_EQ(p.bar->get_value(), 0.0f);
    p.engine.set_time_scale(1);
    // The full 10 s are still needed, so none of the 20 s spent standing still was credited to the
    // bar.
    EXPECT_NEAR(p.seconds_until_scene_change(12.0), 10.0, 0.05);
}

TEST(ProgressBarLoad, AFullBarSwitchesAsSoonAsTheLoadIsReady) {
    ProgressBar p;
    // The fill goes on from the slider's current value, so a bar set to 1 has nothing left to wait
    // for.
    p.bar->set_value(1.0f);
    p.loader->begin();
    // At most three frames; the tiny addition absorbs rounding in the division by 60.
    EXPECT_LE(p.seconds_until_scene_change(1.0), 3 / 60.0 + 1e-9);
    EXPECT_EQ(p.scene_name(), "Gameplay");
}

TEST(ProgressBarLoad, ASceneNotInTheListKeepsTheFullBarUp) {
    ProgressBar p;
    p.loader->begin();  // "Gameplay" is listed; take it out of the list first
    // This still comes in time although begin() has been called, because the routine asks for the
    // scene a frame later.
    p.engine.set_scene_list({"LevelSelection"});
    p.seconds(12);
    EXPECT_EQ(p.scene_name(), "LevelSelection");
    EXPECT_EQ(p.bar->get_value(), 1.0f);
    EXPECT_TRUE(engine::Log::contains("not in the scene list"));
}

TEST(ProgressLabel, RoundsToAWholePercent) {
    struct Case {
        float value;
        const char* label;
    };
    // Rounded to the nearest whole number, not cut off: 0.126 gives 12.6 and reads 13%. For the
    // same reason 0.999 reads 100% before the bar is full.
    for (const Case& c : {Case{0.0f, "<size=35>0%</size>"}, Case{0.126f, "<size=35>13%</size>"},
                          Case{0.5f, "<size=35>50%</size>"}, Case{0.999f, "<size=35>100%</size>"},
                          Case{1.0f, "<size=35>100%</size>"}})
        EXPECT_EQ(game::progress_label(c.value), c.label) << c.value;
}

// A timed bar as the truck shop and the helicopter screen drive it.
struct TimedBar : engine::Behaviour {
    // Set by the test to start the bar; timed_bar_frame clears it once the bar is full.
    bool loadcheck = false;
    float scale = 100.0f;
    int finished = 0;
    engine::Ref<engine::Slider> bar;
    engine::Ref<engine::Text> label;
    void update() override {
        // Counts frames in which the bar reports full, not separate loads, so the tests compare it
        // with "at least 1".
        if (game::timed_bar_frame(loadcheck, bar, label, scale)) ++finished;
    }
};

struct Timed : FrontendFixture {
    TimedBar* timed = nullptr;
    engine::Slider* bar = nullptr;
    engine::Text* label = nullptr;
    explicit Timed(float scale) {
        engine::Node& screen = node("Screen");
        auto panel = loading_panel(screen);
        bar = panel.bar;
        label = panel.label;
        timed = &screen.add<TimedBar>();
        timed->bar = bar;
        timed->label = label;
        timed->scale = scale;
        run();
        frames(1);
    }
};

TEST(TimedBar, GrowsOnlyWhileLoadingAndFinishesOnceFull) {
    Timed t(100);
    t.seconds(3);
    EXPECT_EQ(t.bar->get_value(), 0.0f);  // not started
    EXPECT_EQ(t.timed->finished, 0);
    t.timed->loadcheck = true;
    // Half of the 10 s gives 0.5, and 0.5 times the scale of 100 reads 50%.
    t.seconds(5);
    EXPECT_NEAR(t.bar->get_value(), 0.5f, 0.01f);
    EXPECT_EQ(t.label->text, "50%");
    // 9.9 s of loading have run here and 10.1 s after the next wait, so the finish is held between
    // the two.
    t.seconds(4.9);
    EXPECT_EQ(t.timed->finished, 0);
    t.seconds(0.2);
    EXPECT_GE(t.timed->finished, 1);  // in every frame once full; the real finish loads a scene
    EXPECT_FALSE(t.timed->loadcheck);
    EXPECT_EQ(t.label->text, "100%");
}

TEST(TimedBar, HelicopterLabelReadsOneHundredAtHalfABar) {
    // The scale affects the label only: 0.5 times 200 reads 100%, while the finish still waits for
    // the bar itself to reach 1.
    Timed t(200);
    t.timed->loadcheck = true;
    t.seconds(5);
    EXPECT_NEAR(t.bar->get_value(), 0.5f, 0.01f);
    EXPECT_EQ(t.label->text, "100%");
    EXPECT_EQ(t.timed->finished, 0);
}

TEST(TimedBar, AFullBarFinishesEvenWhenNotLoading) {
    Timed t(100);
    t.bar->set_value(1.0f);
    t.frames(1);
    // Fullness is tested whether or not loadcheck is set, so a bar left at 1 finishes at once.
    EXPECT_GE(t.timed->finished, 1);
    EXPECT_EQ(t.label->text, "");  // never labelled: loadcheck was never set
}

TEST(AsyncLoader, FillsInFiveSecondsLogsItsTextAndNeverLeaves) {
    FrontendFixture f;
    engine::Node& screen = f.node("Loader");
    auto panel = f.loading_panel(screen);
    panel.panel->set_active(true);
    auto& loader = screen.add<game::AsyncLoader>();
    auto& caption = f.node("Caption").add<engine::Text>();
    caption.text = "Loading demo";
    loader.m_Text = &caption;
    loader.m_Button = &f.node("Go").add<engine::Button>();
    loader.loadingSlider = panel.bar;
    loader.loadingText = panel.label;
    f.run();
    f.frames(1);
    loader.load_button();
    // The extra frame allows for the start of the load; the 2.5 s after it are half of the 5 s
    // fill.
    f.seconds(2.5 + 1 / 60.0);
    EXPECT_NEAR(panel.bar->get_value(), 0.5f, 0.01f);
    EXPECT_EQ(panel.label->text, "<size=35>50%</size>");
    // The text after "Pro :" is the caption's own text, not the progress.
    EXPECT_TRUE(engine::Log::contains("Pro :Loading demo"));
    f.seconds(3);
    EXPECT_EQ(panel.bar->get_value(), 1.0f);
    // By now twice the fill time has passed, so a switch that was merely late would have happened.
    f.seconds(5);
    // The demonstration scene is not a scene of the game: the screen stays.
    EXPECT_EQ(f.scene_name(), "LevelSelection");
}

}  // namespace
