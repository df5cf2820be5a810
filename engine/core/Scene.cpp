/*
 * Keeps the scene's root nodes and looks nodes up by path; a root added while an engine runs the
 * scene is attached and woken at once, earlier ones are just stored.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"

namespace engine {

Scene::~Scene() = default;

Node& Scene::create_root(std::string name) { return add_root(std::make_unique<Node>(std::move(name))); }

Node& Scene::add_root(std::unique_ptr<Node> node) {
    Node& n = *node;
    n.parent_ = nullptr;
    roots_.push_back(std::move(node));
    if (Engine* e = engine_) {
        n.attach_to(e);
        e->mark_order_dirty();
        n.wake_subtree();
    }
    return n;
}

Node* Scene::find_path(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // Where several roots share the name, only the first is searched.
    for (const auto& r : roots_)
        if (r->name() == first)
            return slash == std::string_view::npos ? r.get() : r->find_child(path.substr(slash + 1));
    return nullptr;
}

}  // namespace engine
