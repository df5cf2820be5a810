// LevelStatement: the level node and spawn by `remainder`, and its two statement tables.
#include "HeliFixture.h"

#include "engine/ui/Text.h"
#include "game/heli/LevelStatement.h"

#include <gtest/gtest.h>

namespace {

// Twelve levels and twelve spawns in parallel lists, with `remainder` as the index into both. It
// is set in the constructor, before run(), because the script acts on it as it comes up.
struct Statement : test::HeliFixture {
    // Twelve, so that index 11 still has a level and a spawn although start-up has no statement
    // for it.
    static constexpr int kLevels = 12;
    game::LevelStatement* script = nullptr;
    engine::Text* text = nullptr;
    engine::Node* player = nullptr;
    std::vector<engine::Node*> levels;
    std::vector<engine::Node*> spawns;

    explicit Statement(int remainder) {
        script = &node("Level").add<game::LevelStatement>();
        script->remainder = remainder;
        text = &label("Statement");
        // A marker text: finding it unchanged later means that nothing was written.
        text->text = "before";
        script->textStatment = text;
        player = &node("Player");
        script->fpsplayer.items().emplace_back(player);
        for (int i = 0; i < kLevels; ++i) {
            levels.push_back(&node("Level" + std::to_string(i), false));
            script->ActiveLevels.items().emplace_back(levels.back());
            engine::Node& spawn = node("Spawn" + std::to_string(i));
            // Position and yaw both grow with the index, so a player put on the wrong spawn shows
            // up in either. Spawn 3 lies at (30, 1, -2) with a yaw of 45 degrees.
            spawn.local_position = glm::vec3(10.0f * i, 1.0f, -2.0f);
            spawn.set_euler_angles(glm::vec3(0.0f, 15.0f * i, 0.0f));
            spawns.push_back(&spawn);
            script->Playerpos.items().emplace_back(&spawn);
        }
    }
};

// Checked straight after run() with no frame stepped in between, so the level and the player must
// already be in place by then.
TEST(LevelStatement, WhenCreatedBringsUpTheLevelAndPlacesThePlayerOnItsSpawn) {
    Statement f(3);
    f.run();
    EXPECT_TRUE(f.script->totalcheck);
    EXPECT_TRUE(f.levels[3]->active_self());
    // A neighbour that stays hidden guards against an index that is off by one.
    EXPECT_FALSE(f.levels[2]->active_self());
    EXPECT_NEAR(glm::distance(f.player->position(), f.spawns[3]->position()), 0.0f, 1e-4f);
    EXPECT_NEAR(f.player->euler_angles().y, 45.0f, 1e-3f);
}

TEST(LevelStatement, StartUpWritesTheStatementOfItsLevel) {
    struct Case {
        int remainder;
        const char* text;
    };
    // Levels 0, 1 and 2 have a text of their own, 3 and 10 stand for the ends of a band that
    // shares one, and 11 falls outside and keeps the marker text.
    const Case cases[] = {
        {0, "Use sniper mirror to zoom in and out and kill all enemies!!!"},
        {1, "Touch and slide the screen to aim and kill the enemy!!!"},
        {2, "You play as a dangerous agent on a task to kill the Enemies!!!"},
        {3, "Go & kill the terrorists in the enemies zone!!!"},
        {10, "Go & kill the terrorists in the enemies zone!!!"},
        {11, "before"},
    };
    for (const Case& c : cases) {
        Statement f(c.remainder);
        engine::Node& cut = f.node("Cutscene");
        // Tagged before run(), since the script is never given this node and has to come up with
        // it by itself.
        cut.set_tag("cutscene");
        f.run();
        f.frames(1);
        EXPECT_EQ(f.text->text, c.text) << c.remainder;
        // The static pointer must name the script of the current case, not one left from the scene
        // before.
        EXPECT_EQ(game::LevelStatement::Inatance.try_get(), f.script);
        EXPECT_EQ(f.script->cutsceneobj.try_get(), &cut);
        EXPECT_FALSE(f.script->change);
        EXPECT_TRUE(engine::Log::contains("Level is " + std::to_string(c.remainder)));
    }
}

TEST(LevelStatement, ShowStatementByLevelBand) {
    struct Case {
        int level;
        const char* text;
    };
    const char* const stunts = "Perform stunts and park your car in the truck trailer with open doors.";
    const char* const flips = "Perform 360 degree flips from flip ramp and park car in the truck trailer.";
    const char* const race =
        "Race Along the truck trailer and do change you lane by crossing under the truck trailer when it is in the "
        "air.Avoid Hitting with drums .  ";
    // Bands of five levels, tested at both ends: 0 to 4, 5 to 9 and 10 to 14. One step outside on
    // either side, 15 or -1, must leave the text as it was.
    const Case cases[] = {{0, stunts}, {4, stunts}, {5, flips}, {9, flips}, {10, race}, {14, race},
                          {15, "before"}, {-1, "before"}};
    for (const Case& c : cases) {
        Statement f(11);  // a level whose start-up leaves the text alone
        f.run();
        f.frames(1);
        // The band follows from the argument alone; the script's own `remainder` is 11 throughout.
        f.script->show_statement(c.level);
        EXPECT_EQ(f.text->text, c.text) << c.level;
    }
}

}  // namespace
