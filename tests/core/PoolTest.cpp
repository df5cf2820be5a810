// Node and component memory from block pools: blocks laid out in order, reused after a free,
// aligned as their types ask; every kind of component (small, over-aligned, large) goes back
// to where it came from when deleted through the base class; references still see a node die.
#include "engine/core/BlockPool.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

using namespace engine;

namespace {

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(BlockPool, BlocksComeInOrderAlignedAndAFreedOneServesTheNext) {
    BlockPool pool(128, 64);
    std::vector<void*> taken;
    // Past the pool's first megabytes too, where its chunks become huge pages.
    for (int i = 0; i < 50'000; ++i) taken.push_back(pool.take());
    std::set<void*> distinct(taken.begin(), taken.end());
    EXPECT_EQ(distinct.size(), taken.size());
    for (void* p : taken) ASSERT_EQ(address(p) % 64, 0u);
    EXPECT_EQ(address(taken[1]) - address(taken[0]), 128u);
    pool.give_back(taken[7]);
    EXPECT_EQ(pool.take(), taken[7]);
    for (void* p : taken) pool.give_back(p);
}

struct Small : Behaviour {
    int value = 1;
};
struct alignas(64) OverAligned : Behaviour {
    float lanes[16] = {};
};
struct Large : Behaviour {
    char bytes[2000] = {};
};

TEST(ComponentPools, EveryKindOfComponentIsAlignedAndGoesBackThroughTheBase) {
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<Component>> made;
        for (int i = 0; i < 300; ++i) {
            made.push_back(std::make_unique<Small>());
            made.push_back(std::make_unique<OverAligned>());
            made.push_back(std::make_unique<Large>());
        }
        for (const auto& c : made) ASSERT_EQ(address(c.get()) % alignof(std::max_align_t), 0u);
        for (std::size_t i = 1; i < made.size(); i += 3) ASSERT_EQ(address(made[i].get()) % 64, 0u);
        made.clear();  // deleted through Component: each block back to its own pool
    }
}

TEST(NodeMemory, NodesAreTwoCacheLinesAndReferencesSeeThemGo) {
    auto a = std::make_unique<Node>("A");
    auto b = std::make_unique<Node>("B with a name longer than the short-string buffer");
    EXPECT_EQ(sizeof(Node), 128u);
    EXPECT_EQ(address(a.get()) % 64, 0u);
    EXPECT_EQ(address(b.get()) % 64, 0u);
    Ref<Node> ref(b.get());
    EXPECT_EQ(ref.try_get(), b.get());
    EXPECT_EQ(b->name(), "B with a name longer than the short-string buffer");
    EXPECT_EQ(b->tag(), "Untagged");
    b.reset();
    EXPECT_EQ(ref.try_get(), nullptr);
    // A local value tells its own node, wherever in the node it lives.
    a->world_matrix();
    ASSERT_TRUE(a->world_matrix_current());
    a->local_scale = glm::vec3(2.0f);
    EXPECT_FALSE(a->world_matrix_current());
    a->world_matrix();
    a->local_position += glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(a->world_matrix_current());
    EXPECT_FLOAT_EQ(a->world_matrix()[3].x, 1.0f);
    EXPECT_FLOAT_EQ(a->world_matrix()[0].x, 2.0f);
    EXPECT_FLOAT_EQ(a->world_matrix()[3].w, 1.0f);
}

}  // namespace
