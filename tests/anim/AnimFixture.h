#pragma once
// A running engine with one scene for the animation tests, and pose helpers.
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace animtest {

constexpr double kDt = 1.0 / 60.0;

inline engine::AnimClipList clips(const char* json) {
    return engine::decode_value<engine::AnimClipList>(nlohmann::json::parse(json));
}

// The pitch (rotation about X) of a local rotation, in -180..180.
inline float pitch_of(const engine::Node& n) {
    float x = engine::euler_degrees_from_quat(n.local_rotation).x;
    return x > 180.0f ? x - 360.0f : x;
}

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ClassState::reset_all();
        engine::Log::clear();
        auto scene = std::make_unique<engine::Scene>("Test");
        animal = &scene->create_root("Sheep");
        leg = &animal->add_child(std::make_unique<engine::Node>("LegFL"));
        body = &animal->add_child(std::make_unique<engine::Node>("Body"));
        engine.run_scene(std::move(scene));
    }
    engine::Engine engine;
    engine::Node* animal = nullptr;
    engine::Node* leg = nullptr;
    engine::Node* body = nullptr;
};

}  // namespace animtest
