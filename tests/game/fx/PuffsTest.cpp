// Exhaust puffs: they rise, grow and fade from their emitter, reuse a small pool, and cost
// nothing where the frame cannot afford them (no renderer at all, or low quality).
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/fx/Puffs.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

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

// Dust comes from a wheel only over dirt and only while it moves: a patch of dirt beside grass,
// an emitter standing on it, rolling across it, and rolling on over the grass.
TEST(Puffs, DustOnlyOverDirtAndOnlyWhileMoving) {
    test::GameFixture g;
    g.engine.system<engine::Renderer>().set_quality(engine::RenderQuality::High);
    engine::Node& dirt = g.node("Dirt");
    dirt.local_position = glm::vec3(0.0f, -0.05f, 0.0f);
    dirt.local_scale = glm::vec3(20.0f, 0.1f, 20.0f);
    dirt.add<engine::MeshRenderer>("box", glm::vec4(0.6f, 0.5f, 0.3f, 1.0f)).surface = engine::Surface::Dirt;
    engine::Node& grass = g.node("Grass");
    grass.local_position = glm::vec3(60.0f, 0.0f, 0.0f);
    grass.local_scale = glm::vec3(80.0f, 1.0f, 80.0f);
    grass.add<engine::MeshRenderer>("plane", glm::vec4(0.3f, 0.6f, 0.3f, 1.0f)).surface = engine::Surface::Grass;
    engine::Node& wheel = g.node("Wheel");
    wheel.set_position({-5.0f, 0.3f, 0.0f});
    auto& dust = wheel.add<game::Puffs>();
    dust.surface = engine::Surface::Dirt;
    dust.min_speed = 2.0f;
    dust.life = 0.5f;
    g.run();
    g.seconds(1.0);
    EXPECT_EQ(dust.visible(), 0) << "standing still on dirt";
    int on_dirt = 0, on_grass = 0;
    for (int frame = 0; frame < 240; ++frame) {  // 6 m/s for four seconds: over the dirt, then the grass
        wheel.set_position(wheel.position() + glm::vec3(0.1f, 0.0f, 0.0f));
        g.frames(1);
        const float x = wheel.position().x;
        if (x > -4.0f && x < 9.0f) on_dirt = std::max(on_dirt, dust.visible());
        // Past the dirt's edge (x = 10), once the last puffs over it have faded.
        if (x > 10.0f + 6.0f * dust.life + 1.0f) on_grass = std::max(on_grass, dust.visible());
    }
    EXPECT_GE(on_dirt, 2) << "a trail of dust over the dirt";
    EXPECT_EQ(on_grass, 0) << "none once the wheel has left the dirt";
}

// Spray over water starts scattered across the pond, never in one spot.
TEST(Puffs, SprayOverWaterIsScatteredAcrossIt) {
    test::GameFixture g;
    g.engine.system<engine::Renderer>().set_quality(engine::RenderQuality::High);
    engine::Node& pond = g.node("Pond");
    pond.local_scale = glm::vec3(10.0f, 0.1f, 10.0f);
    pond.add<engine::MeshRenderer>("cylinder", glm::vec4(0.2f, 0.4f, 0.8f, 1.0f)).surface = engine::Surface::Water;
    engine::Node& spray = g.node("Spray");
    spray.set_position({0.0f, 0.3f, 0.0f});
    auto& puffs = spray.add<game::Puffs>();
    puffs.surface = engine::Surface::Water;
    puffs.spread = 4.0f;
    puffs.drift = glm::vec3(0.0f);
    g.run();
    std::set<std::pair<int, int>> spots;
    for (int frame = 0; frame < 120; ++frame) {
        g.frames(1);
        for (const auto& root : g.engine.scene()->roots())
            if (root->name() == "Spray puff" && root->active_in_hierarchy()) {
                const glm::vec3 p = root->position();
                EXPECT_LE(std::abs(p.x), 4.0f);
                EXPECT_LE(std::abs(p.z), 4.0f);
                spots.insert({static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.z))});
            }
    }
    EXPECT_GE(spots.size(), 4u);
}

}  // namespace
