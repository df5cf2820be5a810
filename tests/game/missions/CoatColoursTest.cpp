// The elephants' coats: chosen per level, stored, put back at start-up; and in the game's own
// Gameplay scene, a coat stored for the second elephant shows on its renderers at the next load.
#include "../GameFixture.h"
#include "engine/core/Registry.h"
#include "engine/platform/Platform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiSystem.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/CoatColours.h"
#include "game/state/AnimalMode.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Every renderer is built in this grey. Its green of 0.5 differs from the 0.2 of each coat, so a
// renderer that still has it was not recoloured.
constexpr glm::vec4 kScene{0.5f, 0.5f, 0.5f, 1.0f};
// Only red changes with the number: coat 3 is (0.3, 0.2, 0.3) and coat 4 is (0.4, 0.2, 0.3), so a
// mix-up of two coats fails the comparison.
glm::vec4 coat(int v) { return {0.1f * v, 0.2f, 0.3f, 1.0f}; }

struct Coats : test::GameFixture {
    game::CoatColours* chooser = nullptr;
    std::array<engine::MeshRenderer*, 3> first{}, second{};  // element 2 is never recoloured

    // A stored value of 0 is not written, so the constructor leaves that key alone. The level and
    // the coats must be in the store before run(), because stored coats go back on at start-up.
    Coats(int level, int stored_first, int stored_second) {
        auto& store = engine::save_store();
        store.set_int("HLevel", level);
        if (stored_first) store.set_int("horse1cl", stored_first);
        if (stored_second) store.set_int("horse1cl2", stored_second);
        chooser = &node("Coats").add<game::CoatColours>();
        for (int v = 1; v <= 5; ++v) {
            game::MaterialSet* sets[] = {&chooser->coat1, &chooser->coat2, &chooser->coat3, &chooser->coat4, &chooser->coat5};
            sets[v - 1]->materials = {coat(v)};
        }
        for (int i = 0; i < 3; ++i) {
            first[i] = &node("First" + std::to_string(i)).add<engine::MeshRenderer>("box", kScene);
            second[i] = &node("Second" + std::to_string(i)).add<engine::MeshRenderer>("box", kScene);
            chooser->first_elephant.items().emplace_back(first[i]);
            chooser->second_elephant.items().emplace_back(second[i]);
        }
        run();
        frames(1);
    }
    void expect(const std::array<engine::MeshRenderer*, 3>& r, glm::vec4 main) const {
        EXPECT_EQ(r[0]->color, main);
        EXPECT_EQ(r[1]->color, main);
        EXPECT_EQ(r[2]->color, kScene);
    }
    // Calls the operation by its registered name. True does not mean that a coat went on: it is
    // also returned when the coat has no material or the level has no elephant to dress.
    bool press(const char* op) { return engine::Registry::call(*chooser, op); }
};

TEST(CoatColours, AButtonDressesTheElephantOfItsLevelAndStoresTheCoat) {
    {
        Coats c(1, 0, 0);
        ASSERT_TRUE(c.press("thirdmaterial"));
        c.expect(c.first, coat(3));
        c.expect(c.second, kScene);
        EXPECT_EQ(engine::save_store().get_int("horse1cl"), 3);
        EXPECT_EQ(engine::save_store().get_int("horse1cl2"), 0);
    }
    {
        Coats c(2, 0, 0);
        ASSERT_TRUE(c.press("fourmaterial"));
        c.expect(c.second, coat(4));
        c.expect(c.first, kScene);
        EXPECT_EQ(engine::save_store().get_int("horse1cl2"), 4);
    }
    // Outside levels 1 and 2 all five operations can still be called, but they change no renderer
    // and leave both keys at 0.
    for (int level : {3, 4, 5, 0}) {
        SCOPED_TRACE(level);
        Coats c(level, 0, 0);
        for (const char* op : {"firstmaterial", "secondmaterial", "thirdmaterial", "fourmaterial", "fivematerial"})
            ASSERT_TRUE(c.press(op));
        c.expect(c.first, kScene);
        c.expect(c.second, kScene);
        EXPECT_EQ(engine::save_store().get_int("horse1cl"), 0);
        EXPECT_EQ(engine::save_store().get_int("horse1cl2"), 0);
    }
}

TEST(CoatColours, StoredCoatsGoBackOnAtStartUpAndOthersAreIgnored) {
    struct Case {
        int first, second;
        glm::vec4 first_main, second_main;
    };
    // Coats 1 to 5 go on; 6, -1 and 99 leave the grey. The pair 99 / 3 shows that a bad value for
    // one elephant does not keep the other's coat off.
    for (const Case& k : {Case{0, 0, kScene, kScene}, Case{1, 5, coat(1), coat(5)}, Case{2, 0, coat(2), kScene},
                          Case{0, 4, kScene, coat(4)}, Case{6, -1, kScene, kScene}, Case{99, 3, kScene, coat(3)}}) {
        SCOPED_TRACE(testing::Message() << k.first << " / " << k.second);
        Coats c(3, k.first, k.second);
        c.expect(c.first, k.first_main);
        c.expect(c.second, k.second_main);
    }
}

TEST(CoatColours, ACoatWithoutAMaterialIsAContentFaultThatChangesNothing) {
    Coats c(1, 0, 0);
    // Emptied after start-up, with the log cleared next, so the one error counted comes from the
    // press. The key stays 0: a coat that could not be shown is not stored either.
    c.chooser->coat2.materials.clear();
    engine::Log::clear();
    ASSERT_TRUE(c.press("secondmaterial"));
    EXPECT_EQ(engine::Log::error_count(), 1);
    c.expect(c.first, kScene);
    EXPECT_EQ(engine::save_store().get_int("horse1cl"), 0);
}

// The game's own content: a coat chosen in level 2 shows on the second elephant at the next load.
TEST(CoatColoursContent, ACoatStoredInLevelTwoShowsOnTheSecondElephantAtTheNextLoad) {
    engine::ClassState::reset_all();
    engine::Log::clear();
    engine::Platform::set_headless(true);
    engine::Engine engine;
    engine::SceneLoader loader{"content"};
    loader.install(engine);
    // Writes a flag for each mode, 1 for Horse and 0 for the rest, so no flag left in the store
    // can select another mode.
    for (const auto& m : game::kModes) engine::save_store().set_int(m.flag, m.mode == game::AnimalMode::Horse ? 1 : 0);
    engine::save_store().set_int("HLevel", 2);

    auto color_of = [&](const std::string& path) {
        engine::Node* n = engine.scene()->find_path(path);
        EXPECT_NE(n, nullptr) << path;
        // A missing path fails the test and gives -1 in each channel, instead of following a null
        // pointer.
        return n ? n->get<engine::MeshRenderer>().color : glm::vec4(-1.0f);
    };
    const std::string walker = "/Modes/HorseMode/Levels/Level2/Elephant/Model/";
    const std::string rider1 = "/Modes/HorseMode/Carrier/Elephant1/Model/";
    const std::string rider2 = "/Modes/HorseMode/Carrier/Elephant2/Model/";

    ASSERT_TRUE(engine.load_scene("Gameplay"));
    engine.frames(3, test::kFrame);
    // Read before the click: it is the reference for the change now and for the first elephant's
    // coat after the reload.
    const glm::vec4 natural = color_of(rider2 + "Body");
    std::string why;
    ASSERT_TRUE(engine.system<engine::UiSystem>().click("/Modes/HorseMode/Levels/Level2/CoatPicker/Coat4", &why)) << why;
    EXPECT_EQ(engine::save_store().get_int("horse1cl2"), 4);
    const glm::vec4 chosen = color_of(walker + "Body");
    EXPECT_NE(chosen, natural);
    EXPECT_EQ(color_of(walker + "Head/Skull"), chosen);
    EXPECT_EQ(color_of(rider2 + "Body"), chosen);  // its copy in the truck, too

    // In level 3 the coat operations dress no elephant, so the colour after this load has to come
    // from the 4 stored under horse1cl2.
    engine::save_store().set_int("HLevel", 3);
    ASSERT_TRUE(engine.load_scene("Gameplay"));
    engine.frames(3, test::kFrame);
    EXPECT_EQ(color_of(rider2 + "Body"), chosen);
    EXPECT_EQ(color_of(rider2 + "Head/Skull"), chosen);
    EXPECT_EQ(color_of(rider1 + "Body"), natural);  // the first elephant keeps its own (none stored)
    EXPECT_EQ(engine::Log::error_count(), 0);
}

}  // namespace
