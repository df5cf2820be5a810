// Texts that name keyboard keys show only to a player who has pressed a key: on a phone, or
// with only a mouse, the screens speak of the on-screen controls alone.
#include "tests/game/ContentGame.h"

#include "engine/input/Input.h"
#include "engine/ui/Text.h"

namespace {

TEST(KeyHints, TheHelicopterKeysShowOnlyOnceAKeyWasPressed) {
    test::ContentGame g;
    g.load("lvl_selection_heli");
    auto& keys = g.node("/Canvas/Keys").get<engine::Text>();
    EXPECT_FALSE(engine::Input::keyboard_used());
    g.click("/Canvas/Levels/Level1");  // a tap is no key
    g.frames(2);
    EXPECT_FALSE(keys.enabled()) << "a touch player does not read about keys";
    g.engine.system<engine::Input>().press_key(engine::Key::D);
    g.frames(2);
    EXPECT_TRUE(engine::Input::keyboard_used());
    EXPECT_TRUE(keys.enabled());
    g.load("lvl_selection_heli");
    EXPECT_TRUE(g.node("/Canvas/Keys").get<engine::Text>().enabled()) << "for the rest of the run";
}

}  // namespace
