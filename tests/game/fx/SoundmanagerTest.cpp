/*
 * Checks the button click sound on a scene with one audio source. A click starts a new one-shot
 * voice on that source and leaves earlier ones playing, so the tests look at the list of voices
 * and not at a single playing state.
 */
#include "../GameFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Registry.h"
#include "game/fx/ButtonClickSound.h"

#include <gtest/gtest.h>

namespace {

struct ClickButton : test::GameFixture {
    engine::AudioSource* source = nullptr;
    game::ButtonClickSound* sound = nullptr;
    ClickButton() {
        engine::Node& n = node("Sound");
        source = &n.add<engine::AudioSource>();
        sound = &n.add<game::ButtonClickSound>();
        sound->_audiosource = source;
        sound->_btnsound = "click";
        run();
        frames(1);
    }
    std::vector<engine::AudioSystem::VoiceInfo> voices() {
        return engine.system<engine::AudioSystem>().voices_of(*source);
    }
};

TEST(soundmanager, EachClickPlaysTheClipOnceAndQuickClicksOverlap) {
    ClickButton b;
    // Called by its registered name, which therefore has to stay in step with the method; the
    // second click below calls it directly.
    ASSERT_TRUE(engine::Registry::call(*b.sound, "btnclicksound"));
    EXPECT_EQ(b.source->clip, "click");
    ASSERT_EQ(b.voices().size(), 1u);
    EXPECT_TRUE(b.voices()[0].one_shot);
    EXPECT_FALSE(b.voices()[0].loop);

    b.frames(1);  // the second click comes while the first still sounds
    b.sound->btnclicksound();
    const auto both = b.voices();
    ASSERT_EQ(both.size(), 2u);
    for (const auto& v : both) {
        EXPECT_EQ(v.clip, "click");
        EXPECT_TRUE(v.one_shot);
    }
    // The voices are listed oldest first, so the first has played one frame longer.
    EXPECT_GT(both[0].position, both[1].position);  // the older one is further along

    b.seconds(1);  // a click plays once and ends
    EXPECT_TRUE(b.voices().empty());
}

}  // namespace
