// Flags wave: the cloth swings back and forth, its free end more than the part at the pole, and
// flags side by side out of step; without a renderer nothing moves.
#include "engine/render/Renderer.h"
#include "game/fx/Flutter.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A cloth of two segments, the outer one parented to the inner, so it also carries the inner one's
// swing.
struct FlagScene : test::GameFixture {
    game::Flutter* flag = nullptr;
    engine::Node* inner = nullptr;
    engine::Node* outer = nullptr;
    explicit FlagScene(bool renderer) {
        // Asking for the system is what brings the renderer into being; leaving it out gives the
        // headless case.
        if (renderer) engine.system<engine::Renderer>();
        engine::Node& cloth = node("Cloth");
        inner = &node("S0");
        inner->set_parent(&cloth, false);
        outer = &node("S1");
        outer->set_parent(inner, false);
        outer->local_position = glm::vec3(0.4f, 0.0f, 0.0f);
        flag = &cloth.add<game::Flutter>();
        flag->segments.items().emplace_back(inner);
        flag->segments.items().emplace_back(outer);
        run();
    }
    // The size of the segment's own local rotation in degrees. It carries no sign, so it cannot
    // tell one side from the other.
    static float yaw(const engine::Node& n) { return glm::degrees(glm::angle(glm::quat(n.local_rotation))) ; }
};

TEST(Flutter, TheClothSwingsBothWaysAndItsEndTheMost) {
    FlagScene g(true);
    float inner_most = 0, outer_most = 0, lowest = 0, highest = 0;
    for (int frame = 0; frame < 300; ++frame) {
        g.frames(1);
        inner_most = std::max(inner_most, FlagScene::yaw(*g.inner));
        outer_most = std::max(outer_most, FlagScene::yaw(*g.outer));
        // swing() is signed, so its extremes over the 300 frames show that the cloth passes
        // through the middle to both sides.
        const float s = g.flag->swing(1, g.engine.time());
        lowest = std::min(lowest, s);
        highest = std::max(highest, s);
    }
    EXPECT_GT(inner_most, 3.0f);
    EXPECT_GT(outer_most, inner_most) << "the free end swings more";
    EXPECT_LT(lowest, -3.0f);
    EXPECT_GT(highest, 3.0f);
    // Never attached to a node: swing() can be asked directly, and both flags are compared at the
    // same segment and time.
    game::Flutter other;
    other.phase = 1.7f;
    EXPECT_NE(other.swing(0, 2.0), g.flag->swing(0, 2.0)) << "out of step with its neighbour";
}

TEST(Flutter, NothingMovesWithoutARenderer) {
    FlagScene g(false);
    g.frames(60);
    // Compared exactly, since an untouched rotation gives an angle of zero.
    EXPECT_EQ(FlagScene::yaw(*g.inner), 0.0f);
}

}  // namespace
