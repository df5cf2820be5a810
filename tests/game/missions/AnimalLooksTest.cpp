// The animals as the prefabs build them: every one stands and walks on four legs, also after a
// rear-up or a kick has been cut short by walking on.
#include "engine/anim/Animation.h"
#include "tests/game/ContentGame.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <utility>
#include <vector>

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

// Every clip of every animal moves what a child watches: the head and the tail in each of them,
// and the legs too in the walk, the rear-up and the kick. The walkable animals have all four
// clips; the helicopter's animals (no walking controller) an idle and a walk.
const engine::Node* descendant(const engine::Node& n, std::string_view name) {
    for (const auto& c : n.children()) {
        if (c->name() == name) return c.get();
        if (const engine::Node* d = descendant(*c, name)) return d;
    }
    return nullptr;
}

TEST(AnimalLooks, EveryClipMovesHeadAndTailAndTheActiveOnesTheLegs) {
    struct Clip {
        const char* name;
        bool legs;
    };
    const std::vector<Clip> walkable = {{"Idle", false}, {"Walk", true}, {"Up", true}, {"Kick", true}};
    const std::vector<Clip> carried = {{"Idle", false}, {"Walk", true}};
    const std::pair<const char*, const std::vector<Clip>*> animals[] = {
        {"Lion", &walkable},     {"Sheep", &walkable}, {"Cow", &walkable},      {"Buffalo", &walkable},
        {"Giraffe", &walkable},  {"Camel", &walkable}, {"Elephant", &walkable}, {"Tiger", &carried},
        {"HeliElephant", &carried}, {"Hippo", &carried}, {"Crocodile", &carried}, {"Fawn", &carried}};
    for (const auto& [animal, clips] : animals) {
        for (const Clip& clip : *clips) {
            SCOPED_TRACE(std::string(animal) + " " + clip.name);
            Preview g;
            const engine::Node& model = g.node(std::string("/Animals/") + animal + "/Model");
            std::vector<const engine::Node*> parts = {descendant(model, "Head"), descendant(model, "Tail")};
            for (const char* leg : {"LegFL", "LegFR", "LegBL", "LegBR"}) parts.push_back(descendant(model, leg));
            for (const engine::Node* part : parts) ASSERT_NE(part, nullptr);
            // The largest turn of each part, over the clip's first 1.4 s, away from where it stood.
            // Turns are measured against the animal itself, so a head carried by a nodding neck
            // or a rearing body counts as moving.
            const engine::Node& animal_root = g.node(std::string("/Animals/") + animal);
            const auto pose = [&](const engine::Node* part) {
                return glm::inverse(animal_root.rotation()) * part->rotation();
            };
            std::vector<glm::quat> start;
            for (const engine::Node* part : parts) start.push_back(pose(part));
            g.node(std::string("/Animals/") + animal).get<engine::Animation>().cross_fade(clip.name);
            std::vector<float> turn(parts.size(), 0.0f);
            for (int frame = 0; frame < 84; ++frame) {
                g.frames(1);
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    const glm::quat now = pose(parts[i]);
                    const float cosine = std::min(1.0f, std::abs(glm::dot(start[i], now)));
                    turn[i] = std::max(turn[i], glm::degrees(2.0f * std::acos(cosine)));
                }
            }
            EXPECT_GT(turn[0], 2.0f) << "the head";
            EXPECT_GT(turn[1], 2.0f) << "the tail";
            if (clip.legs) {
                EXPECT_GT(*std::max_element(turn.begin() + 2, turn.end()), 5.0f) << "a leg";
            }
        }
    }
}

// The helicopter's animals walk while they are moved (carried under the helicopter, their
// legs paddle) and stand again once they stop.
TEST(AnimalLooks, HelicopterAnimalsWalkWhileMovedAndStandWhenStill) {
    for (const char* animal : {"Tiger", "HeliElephant", "Hippo", "Crocodile", "Fawn"}) {
        SCOPED_TRACE(animal);
        Preview g;
        engine::Node& a = g.node(std::string("/Animals/") + animal);
        const auto& animation = a.get<engine::Animation>();
        g.frames(10);
        EXPECT_EQ(animation.current_clip(), "Idle");
        for (int frame = 0; frame < 60; ++frame) {
            a.set_position(a.position() + glm::vec3(0.0f, 0.0f, 0.05f));  // 3 m/s
            g.frames(1);
        }
        EXPECT_EQ(animation.current_clip(), "Walk");
        g.frames(60);
        EXPECT_EQ(animation.current_clip(), "Idle");
    }
}

}  // namespace
