/*
 * Takes a scene from text to finished nodes, with run calling the passes in order and giving up
 * after a pass that leaves problems. The drafts are flattened once, parents first, and that list
 * serves checking, building and setting. build_nodes records each node and component on its draft,
 * where references are later looked up. Failure depends on the problem count, not on the stored
 * lines, which are capped.
 */
#include "engine/scene/SceneBuilder.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Utf8.h"

namespace engine::scene_detail {

// Children are pushed in reverse so that they come off the stack in file order: A with children B
// and C, then D, gives A, B, C, D.
std::vector<Draft*> in_tree_order(const std::vector<Draft*>& roots) {
    std::vector<Draft*> out, todo;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) todo.push_back(*it);
    while (!todo.empty()) {
        Draft* d = todo.back();
        todo.pop_back();
        out.push_back(d);
        for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) todo.push_back(*it);
    }
    return out;
}

int node_key(std::string_view key) {
    for (int k = 0; k < kNodeKeys; ++k)
        if (kNodeKeyNames[k] == key) return k;
    return -1;
}

void SceneBuilder::problem(const std::string& file, const std::string& path, const std::string& what) {
    // Counted before the cap is tested, so finish can tell how many were left out.
    ++problem_count_;
    if (problem_count_ > SceneLoader::kMaxProblems) return;
    std::string line = fmt::format("{}: {}: {}", file, path.empty() ? "/" : path, what);
    if (line.size() > SceneLoader::kMaxProblemChars) {
        line.resize(utf8_cut(line, SceneLoader::kMaxProblemChars).size());
        line += "...";
    }
    problems_.push_back(std::move(line));
}

void SceneBuilder::finish(const std::string& file) {
    if (problem_count_ > SceneLoader::kMaxProblems)
        problems_.push_back(fmt::format("{}: /: {} more problems not shown", file,
                                        problem_count_ - SceneLoader::kMaxProblems));
}

bool SceneBuilder::parse(const std::string& text, const std::string& file, content::Document& out) {
    const std::string what = read_document(text, SceneLoader::kMaxNesting, out);
    if (what.empty()) return true;
    problem(file, "", what);
    return false;
}

void SceneBuilder::build_nodes(const std::vector<Draft*>& drafts, Scene& scene) {
    for (Draft* d : drafts) {
        auto node = std::make_unique<Node>(d->name);
        node->set_tag(d->tag);
        node->set_active(d->active);
        node->local_position = d->position;
        node->local_rotation = quat_from_euler_degrees(d->rotation);
        node->local_scale = d->scale;
        d->built.reserve(d->components.size());
        // Checking has already refused unknown types, so dc.type is set here.
        for (const auto& dc : d->components) d->built.push_back(&node->add_component(dc.type->instantiate()));
        // The draft keeps a plain pointer, while ownership moves to the parent or the scene below.
        d->node = node.get();
        if (d->parent)
            d->parent->node->add_child(std::move(node));
        else
            scene.add_root(std::move(node));
    }
}

std::unique_ptr<Scene> SceneBuilder::run(const std::string& text, const std::string& file, const std::string& name, int index) {
    // Drafts point into this document, so every pass must finish before run returns.
    content::Document doc;
    if (!parse(text, file, doc)) return nullptr;
    const Value& j = doc.root();
    const Value* nodes = j.find("nodes");
    if (!nodes || !nodes->is_array()) {
        problem(file, "", "a scene file needs a \"nodes\" array");
        return nullptr;
    }
    expand_tree(*nodes, &file);
    if (failed()) return nullptr;
    const std::vector<Draft*> drafts = in_tree_order(roots_);
    check_fields(drafts);
    if (failed()) return nullptr;
    auto scene = std::make_unique<Scene>(name, index);
    build_nodes(drafts, *scene);
    set_fields(drafts);
    // Returning null here also destroys the partly set scene.
    if (failed()) return nullptr;
    return scene;
}

}  // namespace engine::scene_detail
