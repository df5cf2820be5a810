// Scene-list aliases: names that stand for listed scenes.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace engine;

// A content folder for one test, removed again by the destructor. Of its three aliases just Barn
// is usable: Zoo is also a listed scene, and Moon stands for Space, which the list lacks. Boot is
// listed without a scene file.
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
    // Class state and log outlive a single test, so both are emptied first; otherwise a line
    // logged by an earlier test could satisfy the checks below.
    ClassState::reset_all();
    Log::clear();
    AliasContent content;
    SceneLoader loader(content.dir);
    // Reading the aliases needs no engine. The two refused ones are missing from the result and
    // show up as log lines instead.
    const auto aliases = loader.read_scene_aliases();
    EXPECT_EQ(aliases.size(), 1u);
    EXPECT_EQ(aliases.at("Barn"), "Farm");
    EXPECT_TRUE(Log::contains("alias \"Zoo\" is already a listed scene"));
    EXPECT_TRUE(Log::contains("alias \"Moon\" stands for \"Space\", which is not in the list"));

    Engine engine;
    loader.install(engine);
    // Indices count from 0 in listed order: Boot 0, Farm 1, Zoo 2.
    EXPECT_EQ(engine.scene_list_index("Farm"), 1) << "the listed order is kept";
    ASSERT_TRUE(engine.load_scene("Barn"));
    // The request is made by load_scene, and the running scene is looked at after one frame has
    // passed.
    engine.frame(1.0 / 60);
    ASSERT_NE(engine.scene(), nullptr);
    EXPECT_EQ(engine.scene()->name(), "Farm");
    EXPECT_EQ(engine.scene()->index(), 1);
    EXPECT_NE(engine.scene()->find_path("/Field"), nullptr);
    ASSERT_TRUE(engine.load_scene("Zoo"));  // the listed scene, not the refused alias
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.scene()->name(), "Zoo");
    // A refused alias is no known name, so the request itself fails and no frame is needed to see
    // it.
    EXPECT_FALSE(engine.load_scene("Moon"));
}

// Scene lists the loader refuses, or reads with a bounded number of error lines.
TEST(SceneAliases, ListsWithDuplicatesOrManyBadAliasesAreToldInAFewLines) {
    struct Case {
        const char* name;
        std::string list;
        std::size_t scenes;          // names installed (listed scenes and good aliases)
        std::string error;           // part of an error line
        std::size_t max_errors;
    };
    std::string many = R"({"scenes": ["Boot", "Farm"], "aliases": {)";
    // Appended piece by piece: GCC 12 at -O3 takes a string built in front of another for an
    // overlapping copy (a false -Werror=restrict in the Release build).
    for (int i = 0; i < 100000; ++i) {
        // A comma goes before every entry but the first, which keeps the object valid JSON.
        if (i) many += ',';
        many += fmt::format("\"Bad{}\": \"Nowhere\"", i);
    }
    // The one good alias comes after all the bad ones. It must still be installed, which shows
    // that the limit cuts the error lines and not the reading of aliases.
    many += R"(, "Barn": "Farm"}})";
    // A scene listed twice refuses the whole list, aliases included, so no names are installed.
    // With 100,000 bad aliases, ten get a line each and one line sums up the other 99,990, which
    // makes 11 errors, and the three names are Boot, Farm and Barn. A bad alias alone leaves the
    // listed scenes in place.
    const std::vector<Case> cases = {
        {"a scene listed twice",
         R"({"scenes": ["MainMenu", "Splash", "MainMenu", "Farm"]})", 0,
         "scene \"MainMenu\" is listed twice (at 0 and 2); the scene list is refused", 1},
        {"a scene listed twice, with aliases", R"({"scenes": ["Farm", "Farm"], "aliases": {"Barn": "Farm"}})", 0,
         "is listed twice", 3},
        {"100,000 bad aliases", many, 3, "99990 more bad aliases left out (100000 in all)", 11},
        {"an alias that is not a name", R"({"scenes": ["Farm"], "aliases": {"Barn": 3}})", 1,
         "alias \"Barn\" must name a scene", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassState::reset_all();
        Log::clear();
        Log::set_echo(false);
        AliasContent content;
        // Replaces the list written by the constructor.
        content.write("scene_list.json", c.list);
        Engine engine;
        SceneLoader(content.dir).install(engine);
        // The echo setting is shared by the whole process, so it is put back for the tests that
        // follow.
        Log::set_echo(true);
        EXPECT_EQ(engine.scene_list().size(), c.scenes);
        EXPECT_TRUE(Log::contains(c.error));
        EXPECT_LE(static_cast<std::size_t>(Log::error_count()), c.max_errors);
        EXPECT_GE(Log::error_count(), 1);
    }
}

}  // namespace
