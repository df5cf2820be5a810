// Scene-list aliases: names that stand for listed scenes.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Sets up a content folder of its own for the test, with the process id in its name so that
// parallel runs stay apart, and removes it on destruction. The list holds one usable alias and two
// that must be refused: "Zoo" is itself a listed scene, and "Moon" points at "Space", which is not
// listed.
struct AliasContent {
    fs::path dir = fs::temp_directory_path() / ("at-alias-" + std::to_string(::getpid()));
    AliasContent() {
        fs::create_directories(dir / "scenes");
        write("scene_list.json", R"({"scenes": ["Boot", "Farm", "Zoo"],
            "aliases": {"Barn": "Farm", "Zoo": "Farm", "Moon": "Space"}})");
        write("scenes/Farm.json", R"({"nodes": [{"name": "Field"}]})");
        write("scenes/Zoo.json", R"({"nodes": [{"name": "Cage"}]})");
    }
    ~AliasContent() { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST(SceneAliases, AnAliasLoadsTheSceneItStandsForUnderThatScenesNameAndIndex) {
    ClassState::reset_all();
    Log::clear();
    AliasContent content;
    SceneLoader loader(content.dir);
    const auto aliases = loader.read_scene_aliases();
    EXPECT_EQ(aliases.size(), 1u);
    EXPECT_EQ(aliases.at("Barn"), "Farm");
    EXPECT_TRUE(Log::contains("alias \"Zoo\" is already a listed scene"));
    EXPECT_TRUE(Log::contains("alias \"Moon\" stands for \"Space\", which is not in the list"));

    Engine engine;
    loader.install(engine);
    EXPECT_EQ(engine.scene_list_index("Farm"), 1) << "the listed order is kept";
    ASSERT_TRUE(engine.load_scene("Barn"));
    // The scene is inspected only after a frame has run, so the test does not depend on
    // load_scene() switching at once.
    engine.frame(1.0 / 60);
    ASSERT_NE(engine.scene(), nullptr);
    EXPECT_EQ(engine.scene()->name(), "Farm");
    EXPECT_EQ(engine.scene()->index(), 1);
    EXPECT_NE(engine.scene()->find_path("/Field"), nullptr);
    ASSERT_TRUE(engine.load_scene("Zoo"));  // the listed scene, not the refused alias
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.scene()->name(), "Zoo");
    // "Moon" is neither listed nor kept as an alias, so the request itself is turned down and no
    // frame is needed to see it.
    EXPECT_FALSE(engine.load_scene("Moon"));
}

}  // namespace
