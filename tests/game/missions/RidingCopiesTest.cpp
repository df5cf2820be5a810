// The animals riding in the truck: at the start of every level of the five campaigns only those
// the level's rules put on board are there; the others are not loaded yet (or were delivered).
#include "tests/game/ContentGame.h"

#include <set>
#include <string>
#include <vector>

namespace {

struct Campaign {
    const char* flag;
    const char* level_key;
    std::vector<std::string> riders;  // every riding copy of the campaign
    // Per level 1..5, the riders that are on board when the level starts.
    std::vector<std::set<std::string>> on_board;
};

TEST(RidingCopies, EachLevelStartsWithOnlyTheAnimalsItsRulesPutOnBoard) {
    const std::string s1 = "/Modes/SheepMode/Carrier/TruckSheep1", s2 = "/Modes/SheepMode/Carrier/TruckSheep2";
    const std::string c1 = "/Modes/CowMode/Carrier/TruckCow", c2 = "/Modes/CowMode/Carrier/TruckBuffalo";
    const std::string d1 = "/Modes/DeerMode/Carrier/TruckGiraffe1", d2 = "/Modes/DeerMode/Carrier/TruckGiraffe2";
    const std::string camel = "/Modes/DogMode/TruckLoad/Camel";
    const std::string l1 = "/Modes/LionMode/TruckLoad/Lion", l2 = "/Modes/LionMode/TruckLoad/SickLion";
    const Campaign campaigns[] = {
        // Levels 4 and 5 release the rider they walk: it leaves the truck.
        {"MSheep", "SLevel", {s1, s2}, {{}, {s1}, {s1, s2}, {s2}, {}}},
        {"MCow", "CLevel", {c1, c2}, {{}, {c1}, {c1, c2}, {c2}, {c2}}},
        {"MDeer", "DLevel", {d1, d2}, {{}, {d1}, {d1, d2}, {d2}, {}}},
        {"MDog", "DogLevel", {camel}, {{}, {}, {camel}, {}, {}}},
        {"MLion", "LLevel", {l1, l2}, {{}, {l1}, {l1}, {}, {l2}}},
    };
    for (const Campaign& c : campaigns) {
        for (int level = 1; level <= 5; ++level) {
            SCOPED_TRACE(std::string(c.flag) + " level " + std::to_string(level));
            test::ContentGame g;
            g.store().set_int(c.flag, 1);
            g.store().set_int(c.level_key, level);
            g.load("Gameplay");
            for (const std::string& rider : c.riders) {
                // A released rider is no longer under the truck's carrier (it became a root node).
                const engine::Node* n = g.engine.scene()->find_path(rider);
                const bool on_board = n && n->active_in_hierarchy();
                EXPECT_EQ(on_board, c.on_board[static_cast<std::size_t>(level - 1)].count(rider) == 1) << rider;
            }
        }
    }
}

}  // namespace
