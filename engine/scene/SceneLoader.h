#pragma once
// Scene files: JSON trees of nodes with components, prefab instances with overrides, and
// references by path. A file is checked whole before anything is built; every problem is
// reported as file, node path and field (with line and column for syntax errors), and a
// file with problems builds nothing. Files a modder or a broken tool could write (values nested
// thousands deep, prefabs multiplying out of bounds, numbers beyond range, megabyte values) are
// refused with a problem line like any other mistake.
//
//   {"nodes": [{"name": "Gameplay", "tag": "Untagged", "active": true,
//               "position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1],
//               "components": [{"type": "MoodManager", "_pausepannel": "/Canvas/Pause"}],
//               "children": [{"prefab": "Sheep", "name": "Sheep1",
//                             "overrides": {"Body/Head": {"active": false}}}]}]}
//
// Reference values: "/A/B" is a path from the scene's top, "~/A/B" from the root of the
// prefab instance the field belongs to, "A/B" or "../A" from the component's own node;
// "path#Type" names a component on that node; null leaves the reference unset; arrays of
// these fill arrays of references.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneLoader {
public:
    // Limits far above anything the game's content needs, low enough that no file can exhaust
    // the stack, memory or the log.
    static constexpr int kMaxNesting = 128;             // arrays and objects inside one another
    static constexpr int kMaxNodeDepth = 100;           // nodes below one another, prefabs included
    static constexpr int kMaxNodes = 100000;            // nodes of one scene after prefab expansion
    static constexpr std::size_t kMaxProblemChars = 400;  // longer problem lines are cut
    static constexpr std::size_t kMaxProblems = 100;      // further problems are only counted

    explicit SceneLoader(std::filesystem::path content_dir);

    // Reads content/scene_list.json: {"scenes": ["Splash", "MainMenu", ...]}. Problems are logged.
    std::vector<std::string> read_scene_list() const;
    // The aliases of the same file: {"aliases": {"MainMenu333": "MainMenu", ...}}, names that
    // stand for listed scenes. An alias of an unlisted scene, or one that shadows a listed
    // name, is logged and left out.
    std::map<std::string, std::string> read_scene_aliases() const;
    // Sets the engine's scene list and lets it build scenes from content/scenes/<name>.json.
    // Aliases follow the listed names at the end of the engine's list, so loading one by name
    // works; the scene built is the one it stands for, under that scene's own name and index.
    void install(Engine& engine) const;

    // Builds a scene from a file; nullptr when it has problems (each appended to problems,
    // and logged when problems is null).
    std::unique_ptr<Scene> load_file(const std::filesystem::path& file, const std::string& name, int index,
                                      std::vector<std::string>* problems = nullptr) const;
    // The same from text already in memory; `file` only names it in messages.
    std::unique_ptr<Scene> load_text(const std::string& text, const std::string& file, const std::string& name,
                                     int index, std::vector<std::string>* problems = nullptr) const;

    const std::filesystem::path& content_dir() const { return content_dir_; }

private:
    std::filesystem::path content_dir_;
};

}  // namespace engine
