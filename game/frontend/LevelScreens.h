#pragma once
// The six level screens of the truck campaigns, one per AnimalMode, and the herd-count
// mission's level screen: a panel of numbered level buttons from which a level is started.
// They share this one implementation; what differs between them (keys, log lines, the lock
// child tested, the waits of on_back) is one row of a table in LevelScreens.cpp. Each is a
// script type of its own name. The herd screen has no unlocked count: all its levels are open.
//
// At start-up the campaign gets at least one open level and the lock image (child 0) of
// every open level button is hidden. A tap on an open level stores its number in the
// campaign's chosen-level key and loads "Gameplay" in the background behind the loading
// bar; a tap on a locked level does nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/state/AnimalMode.h"

#include <string>
#include <string_view>

namespace game {

// What sets one level screen apart from the others.
struct LevelScreenRules {
    std::string_view unlocked_key;  // empty: every level is open and no count is kept
    std::string_view level_key;     // the chosen-level key written by on_play
    bool logs_levels;     // on_play writes the line "levels"
    bool logs_in;         // on_level_select writes "in" before its "level No" line
    int lock_child;       // the child of a level button that on_level_select tests
    double back_wait;     // each of the two waits of on_back, seconds of scaled time
    bool shows_stars;     // the buttons show each level's best stars
    AnimalMode mode;      // whose best stars
    std::string_view stars_name = {};  // or, when set, the best stars kept under this name
};

class LevelScreen : public engine::Behaviour {
public:
    engine::Ref<engine::Slider> loadingSlider;
    engine::Ref<engine::Text> loadingText;
    int lastno = 0;  // the level chosen last, 1-based; 0 = none since start-up
    engine::Ref<engine::Node> Levels;
    engine::Ref<engine::Node> Loading;
    engine::Ref<engine::Text> lockedNote;  // optional: says at a locked level's tap what opens it
    engine::Array<engine::Ref<engine::Node>> levelsContent;

    void start() override;
    // Plays level no (1-based) unless its lock is shown.
    void on_level_select(int no);
    // What a tap on locked level `no` says.
    static std::string locked_message(int no);
    // Shows the loading panel, stores lastno and starts the background load.
    void on_play();
    void select_level(int i);
    // Loads "Gameplay" at once.
    void wait();
    // Shows the loading panel for the first wait, hides it, loads "Gameplay" after the second.
    void on_back();
    void on_more_apps();
    void load_gameplay();
    void loadingwait();
    void loadingwait1();

    const LevelScreenRules& rules() const { return rules_; }

protected:
    explicit LevelScreen(AnimalMode mode);
    explicit LevelScreen(const LevelScreenRules& rules) : rules_(rules) {}

private:
    void show_best_stars();
    engine::Routine first_wait();
    engine::Routine second_wait();
    const LevelScreenRules& rules_;
};

class HorseLevelScreen final : public LevelScreen {  // Horse
public:
    HorseLevelScreen() : LevelScreen(AnimalMode::Horse) {}
};
class LionLevelScreen final : public LevelScreen {  // Lion
public:
    LionLevelScreen() : LevelScreen(AnimalMode::Lion) {}
};
class SheepLevelScreen final : public LevelScreen {  // Sheep
public:
    SheepLevelScreen() : LevelScreen(AnimalMode::Sheep) {}
};
class CowLevelScreen final : public LevelScreen {  // Cow
public:
    CowLevelScreen() : LevelScreen(AnimalMode::Cow) {}
};
class DeerLevelScreen final : public LevelScreen {  // Deer
public:
    DeerLevelScreen() : LevelScreen(AnimalMode::Deer) {}
};
class DogLevelScreen final : public LevelScreen {  // Dog
public:
    DogLevelScreen() : LevelScreen(AnimalMode::Dog) {}
};
class HerdLevelScreen final : public LevelScreen {  // the herd-count mission, "LeveNo"
public:
    HerdLevelScreen();
};

}  // namespace game
