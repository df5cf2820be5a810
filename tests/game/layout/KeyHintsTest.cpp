// Texts that name keyboard keys show only to a player who has pressed a key: on a phone, or
// with only a mouse, the screens speak of the on-screen controls alone.
#include "tests/game/ContentGame.h"

#include "engine/core/Node.h"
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

// The first-time hints with the keys line added (a player who has pressed a key): each still
// fits its panel, the drive hint in a truck level and the walk hint in a level that starts with
// the animal.
TEST(KeyHints, AFirstTimeHintWithItsKeysLineFitsItsPanel) {
    struct Case {
        const char* flag;
        const char* level_key;
        const char* text;
    };
    for (const Case& c : {Case{"MDog", "DogLevel", "/Canvas/Guide/DriveHint/Panel/Text"},
                          Case{"MHorse", "HLevel", "/Canvas/Guide/WalkHint/Panel/Text"}}) {
        SCOPED_TRACE(c.text);
        test::ContentGame g;
        g.engine.system<engine::Input>().press_key(engine::Key::D);  // typed on an earlier screen
        g.frames(1);
        g.store().set_int(c.flag, 1);
        g.store().set_int(c.level_key, c.flag == std::string("MHorse") ? 2 : 1);
        g.load("Gameplay");
        g.frames(3);
        ASSERT_TRUE(g.active(c.text));
        engine::Node& node = g.node(c.text);
        auto& text = node.get<engine::Text>();
        EXPECT_NE(text.text.find("Keys:"), std::string::npos) << text.text;
        auto& ui = g.engine.system<engine::UiSystem>();
        engine::UiBox box;
        ASSERT_TRUE(ui.box_of(node, box));
        EXPECT_LE(text.layout(ui.font(), box.size()).size.y, box.size().y) << text.text;
    }
}

}  // namespace
