// The kept world matrix follows every change that moves a node: its own local values, an
// ancestor's, a new parent, and nodes added under a moved one.
#include "engine/core/Engine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <cstring>
#include <functional>
#include <random>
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

namespace {

void collect(Node& n, std::vector<Node*>& out) {
    out.push_back(&n);
    for (const auto& c : n.children()) collect(*c, out);
}

// Before drawing, every node moved in the frame and every node under one is current, whatever
// order the moves came in.
TEST(WorldMatrix, BeforeDrawingEveryMovedNodeAndItsSubtreeIsCurrent) {
    struct Case {
        const char* what;
        std::function<void(Node& farm, Node& barn, Node& pen, Node& lamb)> moves;
    };
    const Case cases[] = {
        {"a child, then its parent",
         [](Node&, Node& barn, Node& pen, Node&) {
             pen.local_position = {1, 0, 0};
             barn.local_rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
         }},
        {"a grandchild, then the root",
         [](Node& farm, Node&, Node&, Node& lamb) {
             lamb.local_scale = glm::vec3(2.0f);
             farm.local_position = {0, 5, 0};
         }},
        {"a node put under a leaf, then the leaf",
         [](Node& farm, Node&, Node& pen, Node& lamb) {
             farm.world_matrix();
             lamb.set_parent(&pen);
             pen.local_position = {0, 0, 3};
         }},
    };
    for (const Case& c : cases) {
        Engine engine;
        auto scene = std::make_unique<Scene>("S");
        Node& farm = scene->create_root("Farm");
        Node& barn = farm.add_child(std::make_unique<Node>("Barn"));
        Node& pen = barn.add_child(std::make_unique<Node>("Pen"));
        barn.add_child(std::make_unique<Node>("Trough")).local_position = {0, 0, 1};
        Node& shed = barn.add_child(std::make_unique<Node>("Shed"));
        Node& lamb = shed.add_child(std::make_unique<Node>("Lamb"));
        shed.add_child(std::make_unique<Node>("Ewe")).local_position = {2, 0, 0};
        engine.run_scene(std::move(scene));
        std::vector<Node*> all;
        collect(farm, all);
        engine.update_world_matrices();
        c.moves(farm, barn, pen, lamb);
        engine.update_world_matrices();
        for (Node* n : all) {
            EXPECT_TRUE(n->world_matrix_current()) << n->name() << " after " << c.what;
            expect_current(*n, c.what);
        }
    }
}

// The pass before drawing works out moved leaves with the widest registers the processor has;
// a node worked out on its own uses the plain ones. Both give the same bits, so a run does not
// depend on the processor it runs on.
TEST(WorldMatrix, WorkedOutTheSameBeforeDrawingAsOnItsOwn) {
    Engine engine;
    auto scene = std::make_unique<Scene>("S");
    std::mt19937 random(17);
    std::uniform_real_distribution<float> any(-2.0f, 2.0f);
    auto scale = [&] { return any(random) < 0.0f ? any(random) * 0.25f - 1.0f : any(random) * 0.25f + 1.0f; };
    auto pose = [&](Node& n) {
        n.local_position = {any(random), any(random), any(random)};
        n.local_rotation = glm::normalize(glm::quat(any(random), any(random), any(random), any(random)));
        n.local_scale = {scale(), scale(), scale()};  // mirrored too
    };
    // Two copies of the same tree: one is brought up to date by the pass, one node by node.
    std::vector<Node*> drawn, alone;
    for (std::vector<Node*>* copy : {&drawn, &alone}) {
        random.seed(17);
        for (int r = 0; r < 3; ++r) {
            Node& root = scene->create_root("Root");
            pose(root);
            copy->push_back(&root);
            for (int c = 0; c < 3; ++c) {
                Node& child = root.add_child(std::make_unique<Node>("Child"));
                pose(child);
                copy->push_back(&child);
                for (int l = 0; l < 4; ++l) {
                    Node& leaf = child.add_child(std::make_unique<Node>("Leaf"));
                    pose(leaf);
                    copy->push_back(&leaf);
                }
            }
        }
        Node& lone = scene->create_root("Lone");  // a moved root without children
        pose(lone);
        copy->push_back(&lone);
    }
    engine.run_scene(std::move(scene));
    engine.update_world_matrices();
    for (int frame = 0; frame < 3; ++frame) {
        random.seed(static_cast<unsigned>(100 + frame));
        for (Node* n : drawn)
            if (n->child_count() == 0) pose(*n);
        random.seed(static_cast<unsigned>(100 + frame));
        for (Node* n : alone)
            if (n->child_count() == 0) pose(*n);
        for (Node* n : alone) n->world_matrix();
        engine.update_world_matrices();
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const glm::mat4 a = drawn[i]->world_matrix(), b = alone[i]->world_matrix();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "node " << i << ", frame " << frame;
            expect_current(*drawn[i], "the pass before drawing");
        }
    }
}

}  // namespace
