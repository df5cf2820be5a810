/*
 * Checks the dialogue bar's typing frame by frame, and that a level's start calls set a countdown
 * going. Each typing test builds a fresh scene in which the bar writes to a label that starts
 * disabled. Showing a message puts up its first letter within the call, and each later frame adds
 * one until the text is complete; a time scale of 0 holds it.
 */
#include "../GameFixture.h"
#include "game/hud/DialogueBar.h"

#include <gtest/gtest.h>

namespace {

struct Dialogue : test::GameFixture {
    engine::Text* text = nullptr;
    game::DialogueBar* bar = nullptr;
    Dialogue() {
        text = &label("DlgText");
        text->set_enabled(false);
        bar = &node("Dialogue").add<game::DialogueBar>();
        bar->DlgBar_Text = text;
        run();
        frames(1);
    }
};

TEST(DialogueBar, ShowsThePrefixesOneLetterPerFrame) {
    for (const std::string message : {"Take Sheep to truck.", " Take them to Zoo Safely..", "a"}) {
        Dialogue d;
        d.bar->show_message(message);
        EXPECT_TRUE(d.text->enabled());
        // The first prefix is compared before a frame has run, so n letters need n - 1 frames and
        // "a" is complete at once.
        for (std::size_t n = 1; n <= message.size(); ++n) {
            EXPECT_EQ(d.text->text, message.substr(0, n)) << message;
            d.frames(1);
        }
        d.frames(5);
        EXPECT_EQ(d.text->text, message);
    }
}

TEST(DialogueBar, EmptyMessageClearsAndEnablesTheLabel) {
    Dialogue d;
    d.text->set_text("old");
    d.bar->show_message("");
    EXPECT_EQ(d.text->text, "");
    EXPECT_TRUE(d.text->enabled());
    d.frames(3);
    EXPECT_EQ(d.text->text, "");
}

TEST(DialogueBar, PauseFreezesTheTypingAndResumeContinues) {
    Dialogue d;
    d.bar->show_message("Go to Animal Market");
    d.frames(2);
    EXPECT_EQ(d.text->text, "Go ");
    d.engine.set_time_scale(0);
    d.frames(30);
    EXPECT_EQ(d.text->text, "Go ");
    d.engine.set_time_scale(1);
    d.frames(1);
    EXPECT_EQ(d.text->text, "Go t");
}

TEST(DialogueBar, NewMessageReplacesTheOldOneAndStopsItsTyping) {
    Dialogue d;
    d.bar->show_message("First message");
    d.frames(3);
    d.bar->show_message("Second");
    // Four letters of the old message were up by now. The 10 frames that follow are more than the
    // 5 "Second" still needs, so leftover typing would show.
    EXPECT_EQ(d.text->text, "S");
    d.frames(10);
    EXPECT_EQ(d.text->text, "Second");
}

}  // namespace

#include "game/missions/StartCalls.h"
#include "game/hud/Timers.h"

namespace {

TEST(StartCalls, StartTheLevelCountdownAfterTheDelay) {
    test::GameFixture f;
    auto& text = f.label("TimerText");
    auto& timer = f.node("Timer").add<game::MissionCountdown>();
    timer.TimerText = &text;
    timer.Minutes = 1;
    timer.Seconds = 0;
    auto& starter = f.node("Starter").add<game::StartCalls>();
    starter.on_start = {"/Timer#TimeCounter.StartTime"};
    starter.delay = 0.5;
    f.run();
    // The countdown starts at 0.5 s and first ticks a second later, at 1.5 s: 1.4 s still reads
    // 1:00 and 1.6 s reads 0:59.
    f.seconds(1.4);
    EXPECT_EQ(text.text, "1:00");
    f.seconds(0.2);
    EXPECT_EQ(text.text, "0:59");
    EXPECT_FALSE(engine::Log::contains("on_start"));
}

}  // namespace
