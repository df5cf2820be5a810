// The kept world matrix follows every change that moves a node: its own local values, an
// ancestor's, a new parent, and nodes added under a moved one.
#include "engine/core/Engine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// The world matrix worked out from scratch, up the parents.
glm::mat4 fresh_world(const Node& n) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), glm::vec3(n.local_position)) *
                      glm::mat4_cast(glm::quat(n.local_rotation)) * glm::scale(glm::mat4(1.0f), glm::vec3(n.local_scale));
    return n.parent() ? fresh_world(*n.parent()) * local : local;
}

void expect_current(const Node& n, const char* after) {
    const glm::mat4 want = fresh_world(n);
    const glm::mat4 got = n.world_matrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-4) << n.name() << " after " << after;
}

TEST(WorldMatrix, FollowsEveryChangeThatMovesANode) {
    Engine engine;
    auto scene = std::make_unique<Scene>("S");
    Node& truck = scene->create_root("Truck");
    Node& bed = truck.add_child(std::make_unique<Node>("Bed"));
    Node& sheep = bed.add_child(std::make_unique<Node>("Sheep"));
    Node& farm = scene->create_root("Farm");
    bed.local_position = {0, 1, -2};
    sheep.local_scale = glm::vec3(0.5f);
    engine.run_scene(std::move(scene));
    Node* all[] = {&truck, &bed, &sheep, &farm};
    auto check = [&](const char* after) {
        for (Node* n : all) expect_current(*n, after);
    };
    check("start");

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"the root moves", [&] { truck.local_position = {10, 0, 5}; }},
        {"the root turns", [&] { truck.local_rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)); }},
        {"the middle grows", [&] { bed.local_scale *= 2.0f; }},
        {"a leaf moves by +=", [&] { sheep.local_position += glm::vec3(0, 0.5f, 0); }},
        {"set_position", [&] { sheep.set_position({3, 4, 5}); }},
        {"rotate", [&] { bed.rotate({0, 30, 0}); }},
        {"a new parent", [&] { sheep.set_parent(&farm); }},
        {"back under the truck", [&] { sheep.set_parent(&bed, false); }},
        {"a new child under a moved node", [&] {
             truck.local_position = {0, 0, 0};
             bed.add_child(std::make_unique<Node>("Lamb")).local_position = {1, 0, 0};
         }},
    };
    for (const auto& [what, change] : changes) {
        truck.world_matrix();  // kept before each change, so the change has to reach the cache
        sheep.world_matrix();
        change();
        check(what);
        if (Node* lamb = bed.find_child("Lamb")) expect_current(*lamb, what);
    }

    // What the renderer does before drawing: everything moved is current afterwards.
    truck.local_position = {7, 0, 0};
    engine.update_world_matrices();
    for (Node* n : all) EXPECT_TRUE(n->world_matrix_current()) << n->name();
    check("update_world_matrices");
}

}  // namespace
