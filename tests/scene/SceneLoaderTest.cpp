/*
 * Loads scenes from JSON through SceneLoader and checks both outcomes: a finished node tree, or no
 * scene at all plus lines that say what is wrong and where. Small cases use fixture files, while
 * oversized or numerous files are generated in a temporary folder. Two registered components,
 * Marker and Holder, give the files something to fill in and refer to. Tests that go through
 * Engine install the loader first, request a scene by name, run one frame and then look at the
 * scene that is running.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace test {

// Has no fields of its own; it is there as the target of a component reference.
class Marker : public Behaviour {};
// Covers the kinds of field a scene file can fill: a text, a number, a reference to a node, a
// reference to a component, and arrays of references and of integers.
class Holder : public Behaviour {
public:
    std::string label;
    float speed = 0;
    Ref<Node> head;
    Ref<Marker> marker;
    Array<Ref<Node>> pens;
    Array<int> counts;
};
AT_REGISTER(Marker, s) {}
// The quoted names are the keys a scene file must use. A key that is not registered here, such as
// "sped", is reported as no such field.
AT_REGISTER(Holder, s) {
    s.field("label", &Holder::label);
    s.field("speed", &Holder::speed);
    s.field("head", &Holder::head);
    s.field("marker", &Holder::marker);
    s.field("pens", &Holder::pens);
    s.field("counts", &Holder::counts);
}

}  // namespace test

namespace {

// The path is relative, so the tests have to be started from the folder that contains tests/. One
// constant loader can serve many tests because the load functions they call on it are const.
const SceneLoader kLoader("tests/scene/fixtures");

TEST(SceneLoader, BuildsNodesPrefabsOverridesAndReferences) {
    std::vector<std::string> problems;
    auto scene = kLoader.load_file("tests/scene/fixtures/scenes/Farm.json", "Farm", 1, &problems);
    // The list may be empty even when loading fails, so front() is guarded.
    ASSERT_TRUE(scene) << (problems.empty() ? "" : problems.front());
    Node* farm = scene->find_path("/Farm");
    ASSERT_TRUE(farm);
    EXPECT_FLOAT_EQ(farm->local_position.z, 3.0f);
    EXPECT_NEAR(farm->local_euler_angles().y, 90.0f, 1e-3);
    auto& h = farm->get<test::Holder>();
    EXPECT_EQ(h.label, "farm");
    Node* head = scene->find_path("/Farm/Sheep1/Body/Head");
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->active_self());  // override
    EXPECT_EQ(h.head.try_get(), head);
    // A component reference must resolve to the very component that sits on the node, not to an
    // equal copy.
    EXPECT_EQ(h.marker.try_get(), head->find<test::Marker>());
    ASSERT_EQ(h.pens.size(), 3u);
    EXPECT_EQ(h.pens[0].try_get(), scene->find_path("/Farm/Pen1"));
    // An empty reference still takes its place in the array: the size stays 3 and the last entry
    // yields null.
    EXPECT_EQ(h.pens[2].try_get(), nullptr);
    EXPECT_EQ(h.counts[2], 3);

    Node* sheep = scene->find_path("/Farm/Sheep1");
    EXPECT_EQ(sheep->tag(), "animal");
    EXPECT_FLOAT_EQ(sheep->local_position.x, 5.0f);
    auto& sh = sheep->get<test::Holder>();
    EXPECT_FLOAT_EQ(sh.speed, 4.0f);           // instance value merged over the prefab's
    EXPECT_EQ(sh.head.try_get(), head);        // "~/" is relative to the prefab instance
    // The values given by the instance are merged into the prefab's Holder. A count of 2 would
    // mean that a second Holder had been added beside it.
    EXPECT_EQ(sheep->components().size(), 1u);
}

TEST(SceneLoader, ReportsEveryProblemWithFileAndPathAndLoadsNothing) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> expected;  // parts of one reported line
    };
    // Each case has one mistake, and its parts give the file, the node path and the reason. Inside
    // a component the field is named as well, as in Holder.head.
    const std::vector<Case> cases = {
        {"malformed", "{\"nodes\": [\n  {\"name\": \"A\",,}\n]}", {"bad.json", "line 2, column", "syntax error"}},
        {"unknown type", R"({"nodes": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
         {"bad.json: /A/B", "unknown component type \"Nope\""}},
        {"missing node", R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "head": "/A/Ghost"}]}]})",
         {"bad.json: /A", "Holder.head", "no node at \"/A/Ghost\""}},
        {"prefab cycle", R"({"nodes": [{"name": "Root", "children": [{"prefab": "LoopA"}]}]})",
         {"prefab cycle", "LoopA -> LoopB -> LoopA"}},
        {"wrong value", R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "speed": "fast"}]}]})",
         {"bad.json: /A", "Holder.speed", "expected a number"}},
        {"no such field", R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "sped": 1}]}]})",
         {"bad.json: /A", "Holder.sped: no such field"}},
        {"wrong component", R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "marker": "/A#Holder"}]}]})",
         {"bad.json: /A", "Holder.marker", "no Holder component"}},
        {"missing prefab", R"({"nodes": [{"prefab": "Ghost", "name": "G"}]})", {"prefab \"Ghost\" not found"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        // The text comes from memory; "bad.json" is just the name that the problem lines carry.
        auto scene = kLoader.load_text(c.text, "bad.json", "Bad", 0, &problems);
        EXPECT_FALSE(scene) << c.what;
        // One single line has to contain all the parts. A path in one line and a reason in another
        // do not count as a match.
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& line) {
            return std::all_of(c.expected.begin(), c.expected.end(),
                               [&](const std::string& part) { return line.find(part) != std::string::npos; });
        });
        EXPECT_TRUE(found) << c.what << ": " << (problems.empty() ? "(no problem reported)" : problems.front());
    }
}

TEST(SceneLoader, ManyProblemsAreAllReported) {
    std::vector<std::string> problems;
    // Three mistakes on one node: an unknown type, a reference to a missing node and a boolean
    // where a number belongs. The loader has to carry on after each of them, so none hides the
    // next.
    kLoader.load_text(R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}, {"type": "Holder", "head": "/X", "speed": true}]}]})",
                      "bad.json", "Bad", 0, &problems);
    EXPECT_EQ(problems.size(), 3u);
}

TEST(SceneLoader, SceneWithProblemsLeavesTheCurrentSceneRunning) {
    Log::clear();
    Engine engine;
    // The loader is a temporary and is gone after this statement, yet the engine loads scenes
    // later on. Whatever install leaves in the engine must therefore not refer back to this
    // object.
    SceneLoader("tests/scene/fixtures").install(engine);
    ASSERT_EQ(engine.scene_list(), (std::vector<std::string>{"Boot", "Farm"}));
    engine.load_scene("Farm");
    engine.frame(1.0 / 60);
    ASSERT_EQ(engine.scene()->name(), "Farm");
    engine.load_scene("Boot");  // no file: logged, Farm stays
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.scene()->name(), "Farm");
    // No node was reached, so the path in the line is just the root.
    EXPECT_TRUE(Log::contains("Boot.json: /: cannot read the scene file"));
}

// A content folder of generated prefabs, for files too big or too many to keep as fixtures.
class GeneratedContent {
public:
    explicit GeneratedContent(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / ("at-scene-" + name + "-" + std::to_string(::getpid()))) {
        // Clears what an earlier process with the same id may have left behind, since stray
        // prefabs would mix with the generated ones.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "prefabs");
    }
    ~GeneratedContent() { std::filesystem::remove_all(dir_); }
    void prefab(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / "prefabs" / (name + ".json")) << text;
    }
    void scene(const std::string& name, const std::string& text) const {
        // The scenes folder is made on first use; tests that write just prefabs do not need it.
        std::filesystem::create_directories(dir_ / "scenes");
        std::ofstream(dir_ / "scenes" / (name + ".json")) << text;
    }
    void file(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

std::string repeated(const std::string& part, int times) {
    std::string out;
    // Reserves the full size once, as some callers ask for a million parts. The cast makes the
    // product a size_t, so it cannot overflow an int.
    out.reserve(part.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// `depth` nodes, each the only child of the one before, the last holding `innermost`.
std::string chain_of_children(int depth, const std::string& innermost) {
    // A depth of 2 around X gives {"name": "N", "children": [{"name": "N", "children": [X]}]}.
    // Each node costs two JSON levels, its object and its children array, so 60 nodes take up 120
    // of the 128 levels allowed in a file.
    return repeated(R"({"name": "N", "children": [)", depth) + innermost + repeated("]}", depth);
}

TEST(SceneLoader, HostileFilesAreRefusedWithAProblemLineAndBuildNothing) {
    // Prefabs for the cases that need more than one file.
    GeneratedContent content("hostile");
    // Eleven prefabs, each holding ten of the one below: 10^11 nodes if nothing stopped it.
    content.prefab("Grow0", R"({"name": "Leaf"})");
    // Each level refers to the one below ten times, under the names C0 to C9. The files stay tiny,
    // and the growth comes from expanding them. Doubled braces in the format strings stand for
    // single ones.
    for (int level = 1; level <= 10; ++level) {
        std::string children;
        for (int i = 0; i < 10; ++i)
            children += (i ? ", " : "") + fmt::format(R"({{"prefab": "Grow{}", "name": "C{}"}})", level - 1, i);
        content.prefab(fmt::format("Grow{}", level), fmt::format(R"({{"name": "G", "children": [{}]}})", children));
    }
    // Two prefabs of 60 nested nodes each, one inside the other: deeper than one file can be.
    content.prefab("DeepInner", chain_of_children(60, ""));
    // Each of the two files stays within the 128 JSON levels and can be parsed. Expanded into each
    // other they exceed 100 nested nodes, so the node limit must stop them, with a line that names
    // the inner file.
    content.prefab("DeepOuter", chain_of_children(60, R"({"prefab": "DeepInner", "name": "Inner"})"));
    // 150 prefabs whose roots are each the next prefab: no deeper in nodes, but a chain of files.
    for (int i = 0; i < 150; ++i) content.prefab(fmt::format("Chain{}", i), fmt::format(R"({{"prefab": "Chain{}"}})", i + 1));
    // Ends the chain properly, so the nesting limit is the one reason to refuse it. Chain0 to
    // Chain99 are 100 prefabs, and the line names Chain99 because its root asks for the 101st.
    content.prefab("Chain150", R"({"name": "End"})");
    const SceneLoader loader(content.dir());

    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> expected;  // parts of one reported line
    };
    const std::string deep_arrays = repeated("[", 100000) + repeated("]", 100000);
    const std::string deep_objects = repeated(R"({"a": )", 100000) + "1" + repeated("}", 100000);
    const std::string huge_array = "[" + repeated("0, ", 1000000) + "0]";
    std::string many_keys;
    // Each of the 500 keys is an unknown field and so a problem of its own. With 100 lines kept,
    // the summary has to speak of 400 more. The trailing comma is completed by the "tag" entry
    // that follows in the case.
    for (int i = 0; i < 500; ++i) many_keys += fmt::format(R"("k{}": 1, )", i);
    // Limits on the JSON itself are reported at "/", because no node exists yet when the text is
    // refused. Limits found while building carry a node path, with "?" in place of a name that is
    // not a text. The 32-bit cases use values that JSON can hold but an int field cannot.
    const std::vector<Case> cases = {
        {"number beyond double range", R"({"nodes": [{"name": "A", "position": [1e400, 0, 0]}]})",
         {"bad.json: /: ", "number out of range at line 1, column 39", "1e400"}},
        {"name that is not a text", R"({"nodes": [{"name": 5}]})", {"bad.json: /?: ", "\"name\" must be a text"}},
        {"deeply nested arrays in a value",
         R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "counts": )" + deep_arrays + "}]}]}",
         {"bad.json: /: ", "values nested deeper than 128 levels at line 1, column "}},
        {"deeply nested objects in a text field",
         R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "label": )" + deep_objects + "}]}]}",
         {"bad.json: /: ", "values nested deeper than 128 levels"}},
        {"deeply nested children", R"({"nodes": [)" + chain_of_children(100000, "") + "]}",
         {"bad.json: /: ", "values nested deeper than 128 levels"}},
        {"nodes nested deeper than the limit through prefabs", R"({"nodes": [{"prefab": "DeepOuter", "name": "Top"}]})",
         {"DeepInner.json: /N/N/N/", "nodes nested deeper than 100 levels"}},
        {"prefab roots that are prefabs, beyond the limit", R"({"nodes": [{"prefab": "Chain0", "name": "Top"}]})",
         {"Chain99.json: /", "prefabs nested deeper than 100 levels"}},
        {"prefabs multiplying without end", R"({"nodes": [{"prefab": "Grow10", "name": "Herd"}]})",
         {"Grow", "more than 100000 nodes once prefabs are expanded"}},
        {"unsigned integer beyond 32 bits",
         R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "counts": [1, 18446744073709551615]}]}]})",
         {"bad.json: /A: ", "Holder.counts: 18446744073709551615 is beyond the 32-bit integer range"}},
        {"negative integer beyond 32 bits", R"({"nodes": [{"name": "A", "scale": [1, -2147483649, 1]}]})",
         {"bad.json: /A: ", "\"scale\": -2147483649 is beyond the 32-bit integer range"}},
        {"a million-element value where a number belongs",
         R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "speed": )" + huge_array + "}]}]}",
         {"bad.json: /A: ", "Holder.speed: expected a number, found [0,0,0,", "..."}},
        {"hundreds of problems", R"({"nodes": [{"name": "A", )" + many_keys + R"("tag": "T"}]})",
         {"bad.json: /: 400 more problems not shown"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        auto scene = loader.load_text(c.text, "bad.json", "Bad", 0, &problems);
        EXPECT_FALSE(scene) << c.what;
        // One line more than the limit is allowed for, namely the one that counts the problems not
        // shown.
        EXPECT_LE(problems.size(), SceneLoader::kMaxProblems + 1) << c.what;
        // A long line is cut at the limit and ends in three dots, which are the 3 added here.
        // Without the cut, the million-element array would be copied into its problem line.
        for (const auto& line : problems)
            EXPECT_LE(line.size(), SceneLoader::kMaxProblemChars + 3) << c.what << ": " << line.substr(0, 100);
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& line) {
            return std::all_of(c.expected.begin(), c.expected.end(),
                               [&](const std::string& part) { return line.find(part) != std::string::npos; });
        });
        EXPECT_TRUE(found) << c.what << ": " << (problems.empty() ? "(no problem reported)" : problems.front());
    }
}

TEST(SceneLoader, HostileSceneLeavesTheCurrentSceneRunning) {
    GeneratedContent content("current");
    content.file("scene_list.json", R"({"scenes": ["Farm", "Hostile"]})");
    content.scene("Farm", R"({"nodes": [{"name": "Barn"}]})");
    // 100,000 nested children are 200,000 JSON levels, so the text is refused before any node is
    // built.
    content.scene("Hostile", R"({"nodes": [)" + chain_of_children(100000, "") + "]}");
    Log::clear();
    Engine engine;
    SceneLoader(content.dir()).install(engine);
    engine.load_scene("Farm");
    engine.frame(1.0 / 60);
    ASSERT_EQ(engine.scene()->name(), "Farm");
    engine.load_scene("Hostile");
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.scene()->name(), "Farm");
    // Having the right name is not enough: the node built for the first scene must still be there
    // as well.
    EXPECT_TRUE(engine.scene()->find_path("/Barn"));
    EXPECT_TRUE(Log::contains("Hostile.json: /: values nested deeper than 128 levels at line 1"));
    // The reader stops at the first level too many, so this file gives exactly one problem.
    EXPECT_TRUE(Log::contains("scene \"Hostile\" not loaded: 1 problem(s)"));
}

TEST(SceneLoader, LimitsLeaveRoomForLargeScenes) {
    // 60 nodes deep in one file, and a 32-bit integer at each end of its range.
    const std::string text =
        R"({"nodes": [{"name": "A", "components": [{"type": "Holder", "counts": [-2147483648, 2147483647]}],
                       "children": [)" + chain_of_children(60, "") + "]}]}";
    std::vector<std::string> problems;
    auto scene = kLoader.load_text(text, "big.json", "Big", 0, &problems);
    ASSERT_TRUE(scene) << (problems.empty() ? "" : problems.front());
    const auto& counts = scene->find_path("/A")->get<test::Holder>().counts;
    // Both ends of the range must arrive unchanged; one step further out is refused by the cases
    // above.
    EXPECT_EQ(counts[0], INT32_MIN);
    EXPECT_EQ(counts[1], INT32_MAX);
}

}  // namespace
