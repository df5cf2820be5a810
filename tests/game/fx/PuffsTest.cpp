// Exhaust puffs: they rise, grow and fade from their emitter, reuse a small pool, and cost
// nothing where the frame cannot afford them (no renderer at all, or low quality).
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/fx/Puffs.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct PuffScene : test::GameFixture {
    game::Puffs* puffs = nullptr;
    explicit PuffScene(std::optional<engine::RenderQuality> quality, bool at_low = false) {
        if (quality) engine.system<engine::Renderer>().set_quality(*quality);
        engine::Node& pipe = node("Pipe");
        pipe.set_position({0.0f, 2.0f, 0.0f});
        puffs = &pipe.add<game::Puffs>();
        puffs->at_low = at_low;
        run();
    }
    // The puffs in the air, as the scene holds them.
    std::vector<const engine::Node*> in_the_air() const {
        std::vector<const engine::Node*> out;
        for (const auto& root : engine.scene()->roots())
            if (root->name() == "Pipe puff" && root->active_in_hierarchy()) out.push_back(root.get());
        return out;
    }
};

TEST(Puffs, ComeOnlyWhereTheFrameCanAffordThem) {
    struct Case {
        const char* what;
        std::optional<engine::RenderQuality> quality;
        bool at_low;
        bool puffs;
    };
    const Case cases[] = {
        {"no renderer (headless)", std::nullopt, true, false},
        {"low quality", engine::RenderQuality::Low, false, false},
        {"low quality, wanted there too", engine::RenderQuality::Low, true, true},
        {"medium quality", engine::RenderQuality::Medium, false, true},
        {"high quality", engine::RenderQuality::High, false, true},
    };
    for (const Case& c : cases) {
        PuffScene g(c.quality, c.at_low);
        g.seconds(1.0);
        EXPECT_EQ(g.puffs->visible() > 0, c.puffs) << c.what;
        EXPECT_EQ(g.in_the_air().empty(), !c.puffs) << c.what;
    }
}

TEST(Puffs, RiseGrowAndFadeFromASmallPool) {
    PuffScene g(engine::RenderQuality::High);
    int most = 0;
    for (int frame = 0; frame < 180; ++frame) {
        g.frames(1);
        most = std::max(most, g.puffs->visible());
        for (const engine::Node* p : g.in_the_air()) {
            EXPECT_GE(p->position().y, 2.0f) << "never below the pipe";
            const float alpha = p->get<engine::MeshRenderer>().color.a;
            EXPECT_LE(alpha, g.puffs->color.a);
        }
    }
    EXPECT_LE(most, g.puffs->count);
    EXPECT_GE(most, 2) << "a trail, not one puff at a time";
    const auto air = g.in_the_air();
    ASSERT_FALSE(air.empty());
    const auto oldest = *std::max_element(air.begin(), air.end(), [](auto a, auto b) { return a->position().y < b->position().y; });
    EXPECT_GT(oldest->position().y, 2.3f) << "it rises";
    EXPECT_GT(oldest->local_scale.x, g.puffs->start_size) << "it grows";
    EXPECT_LT(oldest->get<engine::MeshRenderer>().color.a, g.puffs->color.a) << "it fades";
}

}  // namespace
