/*
 * Finds out which scenes exist and builds them on demand. Installing reads the scene list and its
 * aliases once and gives the engine a factory holding copies of both. When the engine asks for a
 * scene, the factory swaps an alias for the scene it stands for, then the file's text is read and
 * passed to a SceneBuilder. A broken list gives an empty result and a log line instead of an
 * exception. A scene's problems gather in one vector, which is the caller's if given and is
 * otherwise logged at the end.
 */
#include "engine/scene/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneReading.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace engine {

namespace fs = std::filesystem;
using scene_detail::read_text;

SceneLoader::SceneLoader(std::filesystem::path content_dir) : content_dir_(std::move(content_dir)) {}

std::vector<std::string> SceneLoader::read_scene_list() const {
    const fs::path file = content_dir_ / "scene_list.json";
    std::string problem;
    const std::optional<Json> list = content::read_json_file(file, problem);
    if (!list) {
        Log::errorf("{} (the scene list)", problem);
        return {};
    }
    // A missing "scenes" key or an entry that is not a string throws, so one bad entry refuses the
    // whole list, not just itself.
    try {
        const Json& j = *list;
        std::vector<std::string> names;
        for (const auto& n : j.at("scenes")) names.push_back(n.get<std::string>());
        // Scenes are found by name and by index: a name listed twice would make the two
        // disagree (a hand-over to "the next index" landing on the same scene again).
        std::map<std::string, std::size_t> first;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // When the name is already there, emplace inserts nothing and returns the earlier
            // entry, so ["A", "B", "A"] is reported as listed at 0 and 2.
            const auto [at, fresh] = first.emplace(names[i], i);
            if (!fresh) {
                Log::errorf("{}: scene \"{}\" is listed twice (at {} and {}); the scene list is refused", file.string(),
                            names[i], at->second, i);
                return {};
            }
        }
        return names;
    } catch (const std::exception& e) {
        Log::errorf("{}: {}", file.string(), e.what());
        return {};
    }
}

std::map<std::string, std::string> SceneLoader::read_scene_aliases() const {
    const fs::path file = content_dir_ / "scene_list.json";
    std::string problem;
    const std::optional<Json> list = content::read_json_file(file, problem);
    if (!list) return {};  // read_scene_list says why
    std::map<std::string, std::string> aliases;
    try {
        const Json& j = *list;
        if (!j.contains("aliases")) return {};
        // If the list itself was refused, names is empty and each alias below is turned down as
        // standing for an unlisted scene.
        const std::vector<std::string> names = read_scene_list();
        // A file full of bad aliases gets a few lines and a count, not one line each.
        constexpr int kToldAliases = 10;
        int bad = 0;
        const auto refuse = [&](const std::string& line) {
            // Counting goes on past the limit: 13 bad aliases give ten lines, then "3 more" and
            // "13 in all".
            if (++bad <= kToldAliases) Log::error(line);
        };
        for (auto it = j.at("aliases").begin(); it != j.at("aliases").end(); ++it) {
            if (!it.value().is_string()) {
                refuse(fmt::format("{}: alias \"{}\" must name a scene", file.string(), it.key()));
                continue;
            }
            const std::string target = it.value().get<std::string>();
            // Targets are looked up among listed scenes only, so an alias of an alias is refused
            // and a single lookup resolves any alias kept.
            if (std::find(names.begin(), names.end(), it.key()) != names.end())
                refuse(fmt::format("{}: alias \"{}\" is already a listed scene", file.string(), it.key()));
            else if (std::find(names.begin(), names.end(), target) == names.end())
                refuse(fmt::format("{}: alias \"{}\" stands for \"{}\", which is not in the list", file.string(),
                                   it.key(), target));
            else
                aliases[it.key()] = target;
        }
        if (bad > kToldAliases)
            Log::errorf("{}: {} more bad aliases left out ({} in all)", file.string(), bad - kToldAliases, bad);
    } catch (const std::exception& e) {
        Log::errorf("{}: aliases: {}", file.string(), e.what());
        return {};
    }
    return aliases;
}

void SceneLoader::install(Engine& engine) const {
    std::vector<std::string> names = read_scene_list();
    // Taken before the aliases are appended; it marks where the real scenes end in names.
    const std::size_t listed = names.size();
    const std::map<std::string, std::string> aliases = read_scene_aliases();
    for (const auto& [alias, target] : aliases) names.push_back(alias);
    engine.set_scene_list(names);
    engine.set_scene_aliases(aliases);
    // The factory captures everything by value, so it needs neither this loader nor the locals
    // here once install has returned.
    const SceneLoader copy = *this;
    engine.set_scene_factory([copy, names, listed, aliases](const std::string& asked, int asked_index) {
        std::string name = asked;
        int index = asked_index;
        if (const auto it = aliases.find(asked); it != aliases.end()) {
            name = it->second;
            // With scenes A and B and alias C for B, names is A, B, C: asking for C at index 2
            // builds B with index 1.
            index = static_cast<int>(std::find(names.begin(), names.begin() + static_cast<long>(listed), name) -
                                     names.begin());
        }
        return copy.load_file(copy.content_dir() / "scenes" / (name + ".json"), name, index);
    });
}

std::unique_ptr<Scene> SceneLoader::load_file(const fs::path& file, const std::string& name, int index,
                                              std::vector<std::string>* problems) const {
    std::string text;
    if (!read_text(file, text)) {
        // There is no node to point at yet, so "/" fills the node path's place in the line.
        const std::string line = fmt::format("{}: /: cannot read the scene file", file.string());
        if (problems)
            problems->push_back(line);
        else
            Log::error(line);
        return nullptr;
    }
    return load_text(text, file.string(), name, index, problems);
}

std::unique_ptr<Scene> SceneLoader::load_text(const std::string& text, const std::string& file,
                                              const std::string& name, int index,
                                              std::vector<std::string>* problems) const {
    std::vector<std::string> local;
    std::vector<std::string>& out = problems ? *problems : local;
    const std::size_t before = out.size();
    scene_detail::SceneBuilder b(*this, out);
    auto scene = b.run(text, file, name, index);
    // Runs before the loop below, so any line it adds to out is logged with the rest.
    b.finish(file);
    if (!problems)
        for (std::size_t i = before; i < out.size(); ++i) Log::error(out[i]);
    // Logged even when the caller collects the problems itself.
    if (!scene && b.failed())
        Log::errorf("scene \"{}\" not loaded: {} problem(s) in {}", name, b.problem_count(), file);
    return scene;
}

}  // namespace engine
