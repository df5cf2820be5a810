// The animals as the prefabs build them: every one stands and walks on four legs, also after a
// rear-up or a kick has been cut short by walking on.
#include "engine/anim/Animation.h"
#include "tests/game/ContentGame.h"

#include <glm/glm.hpp>

#include <algorithm>

namespace {

struct Preview : test::ContentGame {
    Preview() { load("WorldPreview"); }
    // The height of each hoof's lowest point above the animal's feet, and the body's pitch.
    std::vector<float> hoof_heights(const std::string& animal) const {
        std::vector<float> heights;
        const engine::Node& root = node("/Animals/" + animal);
        for (const char* leg : {"LegFL", "LegFR", "LegBL", "LegBR"}) {
            const engine::Node& hoof = node("/Animals/" + animal + "/Model/" + leg + "/Hoof");
            const glm::vec3 scale = hoof.lossy_scale();
            heights.push_back(hoof.position().y - scale.y * 0.5f - root.position().y);
        }
        return heights;
    }
    float body_pitch(const std::string& animal) const {
        const glm::vec3 f = node("/Animals/" + animal + "/Model").forward();
        return glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
    }
};

TEST(AnimalLooks, EveryAnimalWalksOnFourLegsAlsoAfterAnActionIsCutShort) {
    for (const char* animal : {"Lion", "Sheep", "Cow", "Buffalo", "Giraffe", "Camel"}) {
        SCOPED_TRACE(animal);
        Preview g;
        auto& anim = g.node(std::string("/Animals/") + animal).get<engine::Animation>();
        for (float h : g.hoof_heights(animal)) EXPECT_NEAR(h, 0.0f, 0.08f) << "standing";

        // Half way into a rear-up the front legs are off the ground ...
        anim.cross_fade("Up");
        g.seconds(0.5);
        EXPECT_GT(g.body_pitch(animal), 10.0f);
        // ... and walking on brings the body level again, all four hooves down in turn.
        anim.cross_fade("Walk");
        g.seconds(1.0);
        EXPECT_NEAR(g.body_pitch(animal), 0.0f, 1.0f);
        float highest = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            g.frames(1);
            for (float h : g.hoof_heights(animal)) highest = std::max(highest, h);
        }
        EXPECT_LT(highest, 0.3f);

        // The same after a kick and back to idle.
        anim.cross_fade("Up");
        g.seconds(0.5);
        anim.cross_fade("Idle");
        g.seconds(1.0);
        EXPECT_NEAR(g.body_pitch(animal), 0.0f, 1.0f);
    }
}

}  // namespace
