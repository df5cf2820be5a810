#pragma once
// Scene: the named tree of root nodes that is running. Content builds it; the engine runs it.
#include "engine/core/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;

class Scene {
public:
    explicit Scene(std::string name, int index = -1) : name_(std::move(name)), index_(index) {}
    ~Scene();

    const std::string& name() const { return name_; }
    int index() const { return index_; }

    // Builds a root node (before the scene runs, or at run time).
    Node& create_root(std::string name);
    Node& add_root(std::unique_ptr<Node> node);
    const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
    // A node by absolute path "/Root/Child"; nullptr when absent (active or not).
    Node* find_path(std::string_view path) const;

private:
    friend class Engine;
    friend class Node;
    std::string name_;
    int index_;
    Engine* engine_ = nullptr;  // set while the scene runs
    std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace engine
