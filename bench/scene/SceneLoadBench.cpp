// Loading a scene of 5,000 nodes and 1,000 behaviours from its JSON file; reading the game's own
// content files; loading a real level's scene file.
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/ContentDocument.h"
#include "engine/scene/SceneLoader.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

// Behaviour that the generated scene attaches to some of its leaves. It has one number and one
// node reference, so loading has to fill both kinds of field.
class Mover : public engine::Behaviour {
public:
    float speed = 1.0f;
    engine::Ref<engine::Node> target;
    void update() override { node().local_position += glm::vec3(speed * 0.001f, 0, 0); }
};
// The names given here are the keys that write_scene puts in its component entries, so renaming
// one means changing it there as well.
AT_REGISTER(Mover, s) {
    s.field("speed", &Mover::speed);
    s.field("target", &Mover::target);
}

}  // namespace bench

namespace {

// Builds the whole tree in memory, writes it under a fixed name in the temp directory, replacing
// what an earlier run left, and returns the path. The sizes are 50 roots, 50 * 9 = 450 children
// and 450 * 10 = 4,500 leaves, 5,000 nodes together.
std::filesystem::path write_scene() {
    using nlohmann::json;
    json roots = json::array();
    int made = 0;
    int leaves = 0;  // two of every nine leaves carry a behaviour: 1,000 of 4,500
    for (int r = 0; r < 50; ++r) {
        // A braced list becomes a JSON object when each element is a pair starting with a string,
        // and an array otherwise. That is why {c, 0, r} below turns into a three-number array.
        json root = {{"name", "Root" + std::to_string(r)}, {"children", json::array()}};
        ++made;
        for (int c = 0; c < 9; ++c) {
            json child = {{"name", "Child" + std::to_string(c)}, {"position", {c, 0, r}}, {"children", json::array()}};
            ++made;
            for (int g = 0; g < 10; ++g) {
                json leaf = {{"name", "Leaf" + std::to_string(g)}, {"rotation", {0, g * 10, 0}}};
                // The counter runs on across children and roots, so the pattern of nine does not
                // line up with the ten leaves of a child. Leaves 0, 1 and 9 of the first child get
                // a Mover; the second child holds leaves 10 to 19, of which 10, 18 and 19 do.
                if (leaves++ % 9 < 2)
                    leaf["components"] = json::array(
                        {{{"type", "Mover"}, {"speed", 2.0}, {"target", "/Root" + std::to_string(r) + "/Child0"}}});
                ++made;
                // push_back copies the leaf, so its components must be in place by now. The same
                // goes for child and root below, which are added only after their own loops.
                child["children"].push_back(leaf);
            }
            root["children"].push_back(child);
        }
        roots.push_back(root);
    }
    const auto file = std::filesystem::temp_directory_path() / "at_bench_scene.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller can open the file.
    std::ofstream(file) << json{{"nodes", roots}}.dump(1);
    return file;
}

// Writing the file and making the loader happen before the loop and are not timed.
void BM_LoadSceneFile5000Nodes(benchmark::State& state) {
    engine::Log::set_echo(false);
    const auto file = write_scene();
    const engine::SceneLoader loader(std::filesystem::temp_directory_path());
    for (auto _ : state) {
        // The result lives for one iteration, so releasing it is part of the measured time.
        auto scene = loader.load_file(file, "Bench", 0);
        if (!scene) state.SkipWithError("scene did not load");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_LoadSceneFile5000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The texts of the Gameplay scene and of every prefab, read once.
const std::vector<std::string>& content_texts() {
    // The lambda runs on the first call only; later calls return the same vector, so the parsers
    // are compared over identical bytes in memory.
    static const std::vector<std::string> texts = [] {
        std::vector<std::filesystem::path> files{std::filesystem::path(AT_CONTENT_DIR) / "scenes" / "Gameplay.json"};
        // Each entry of the directory is taken, whatever its extension, and subdirectories are not
        // searched. Anything placed there therefore has to be a readable JSON file.
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(AT_CONTENT_DIR) / "prefabs"))
            files.push_back(e.path());
        std::vector<std::string> out;
        for (const auto& f : files) {
            // Binary mode keeps the bytes as they are on disk, without newline translation.
            std::ifstream in(f, std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }();
    return texts;
}

// Reading the Gameplay scene and every prefab into the loader's read-only trees (1.4 MB)...
void BM_ReadContentDocuments(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& text : content_texts()) {
            // A new document for each text puts construction and destruction inside the timing, as
            // in the tree-building benchmarks below.
            engine::content::Document doc;
            if (!doc.parse(text, 128)) state.SkipWithError("a content file did not read");
            benchmark::DoNotOptimize(doc.root());
        }
}
BENCHMARK(BM_ReadContentDocuments)->Unit(benchmark::kMillisecond);

// ...and into the JSON library's trees, for comparison.
void BM_ReadContentWithJsonLibrary(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& text : content_texts()) {
            // This parse throws on malformed text instead of returning a status, which is why
            // there is no SkipWithError here.
            nlohmann::json j = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(j);
        }
}
BENCHMARK(BM_ReadContentWithJsonLibrary)->Unit(benchmark::kMillisecond);

// The JSON library's event reader (no tree built), the least any reader on top of it costs...
struct CountingSax : nlohmann::json_sax<nlohmann::json> {
    std::size_t events = 0;
    bool null() override { return ++events; }
    bool boolean(bool) override { return ++events; }
    bool number_integer(number_integer_t) override { return ++events; }
    bool number_unsigned(number_unsigned_t) override { return ++events; }
    bool number_float(number_float_t, const string_t&) override { return ++events; }
    bool string(string_t&) override { return ++events; }
    // JSON text never raises this event, but the base class declares it pure virtual.
    bool binary(binary_t&) override { return ++events; }
    bool start_object(std::size_t) override { return ++events; }
    bool key(string_t&) override { return ++events; }
    bool end_object() override { return ++events; }
    bool start_array(std::size_t) override { return ++events; }
    bool end_array() override { return ++events; }
    // Returning false ends the parse and makes sax_parse return false, which the benchmark reports
    // as an error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};
void BM_ReadContentWithJsonLibraryEvents(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& text : content_texts()) {
            CountingSax sax;
            if (!nlohmann::json::sax_parse(text, &sax)) state.SkipWithError("a content file did not read");
            benchmark::DoNotOptimize(sax.events);
        }
}
BENCHMARK(BM_ReadContentWithJsonLibraryEvents)->Unit(benchmark::kMillisecond);

// ...and RapidJSON, into its own trees and as events only.
void BM_ReadContentWithRapidJson(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& text : content_texts()) {
            rapidjson::Document doc;
            // Full precision asks for correctly rounded doubles instead of the faster approximate
            // conversion, and the iterative flag replaces recursion with an explicit stack. The
            // events benchmark below must use the same flags, or the difference between the two
            // would no longer be the cost of the tree.
            doc.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
            if (doc.HasParseError()) state.SkipWithError("a content file did not read");
            benchmark::DoNotOptimize(doc);
        }
}
BENCHMARK(BM_ReadContentWithRapidJson)->Unit(benchmark::kMillisecond);

void BM_ReadContentWithRapidJsonEvents(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& text : content_texts()) {
            // The base handler accepts every event and does nothing with it, so only the reader's
            // own work is left.
            rapidjson::BaseReaderHandler<> handler;
            rapidjson::Reader reader;
            // The stream only points into the text, which outlives it because content_texts keeps
            // its strings in a static.
            rapidjson::MemoryStream stream(text.data(), text.size());
            if (!reader.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(stream, handler))
                state.SkipWithError("a content file did not read");
        }
}
BENCHMARK(BM_ReadContentWithRapidJsonEvents)->Unit(benchmark::kMillisecond);

// The loader alone on a real level: the Gameplay scene with its prefabs expanded, checked and
// built, then freed.
void BM_LoadGameplayFile(benchmark::State& state) {
    engine::Log::set_echo(false);
    const engine::SceneLoader loader(AT_CONTENT_DIR);
    const auto file = std::filesystem::path(AT_CONTENT_DIR) / "scenes" / "Gameplay.json";
    for (auto _ : state) {
        auto scene = loader.load_file(file, "Gameplay", 2);
        if (!scene) state.SkipWithError("Gameplay did not load");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_LoadGameplayFile)->Unit(benchmark::kMillisecond);

}  // namespace
