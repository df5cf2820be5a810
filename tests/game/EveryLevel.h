#pragma once
// Every level of the Gameplay scene: the five of each truck campaign and the ten herd levels, with
// the keys that choose them, and a game with one of them loaded from the real content.
#include "tests/game/ContentGame.h"

#include <ostream>
#include <string>
#include <vector>

namespace test {

struct LevelCase {
    const char* flag;
    const char* level_key;
    const char* mode_node;
    int level;
    std::string name() const { return std::string(mode_node) + " level " + std::to_string(level); }
    std::string level_path() const { return std::string("/Modes/") + mode_node + "/Levels/Level" + std::to_string(level); }
};

inline void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name(); }

inline std::vector<LevelCase> every_level() {
    std::vector<LevelCase> levels;
    const LevelCase campaigns[] = {{"MHorse", "HLevel", "HorseMode", 0}, {"MLion", "LLevel", "LionMode", 0},
                                   {"MSheep", "SLevel", "SheepMode", 0}, {"MCow", "CLevel", "CowMode", 0},
                                   {"MDeer", "DLevel", "DeerMode", 0},   {"MDog", "DogLevel", "DogMode", 0}};
    for (const LevelCase& c : campaigns)
        for (int level = 1; level <= 5; ++level) levels.push_back({c.flag, c.level_key, c.mode_node, level});
    for (int level = 1; level <= 10; ++level) levels.push_back({"MHerd", "LeveNo", "HerdMode", level});
    return levels;
}

struct LevelGame : ContentGame {
    explicit LevelGame(const LevelCase& c) {
        store().set_int(c.flag, 1);
        store().set_int(c.level_key, c.level);
        load("Gameplay");
    }
};

}  // namespace test
