#pragma once
// Physics scenes for the truck, animal, zone and traffic tests: one physics step per frame,
// animals built the way the scenes build them (a root with a body, clips, a sound source and
// a walking controller; the tagged collider on a child).
#include "../GameFixture.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/WalkingAnimal.h"
#include "game/state/AnimalMode.h"

#include <string>
#include <string_view>

namespace test {

using engine::Node;

struct Animal {
    Node* root = nullptr;
    Node* body = nullptr;  // carries the tagged collider
    engine::Rigidbody* rb = nullptr;
    engine::MeshCollider* collider = nullptr;
    engine::Animation* anim = nullptr;
    engine::AudioSource* sound = nullptr;
    game::WalkingAnimal* walker = nullptr;
};

struct WalkScene : GameFixture {
    static constexpr double kStep = 0.02;

    void steps(int n) { engine.frames(n, kStep); }
    void play(double s) { steps(static_cast<int>(s / kStep + 0.5)); }
    void pause() { engine.set_time_scale(0); }
    void resume() { engine.set_time_scale(1); }

    static Node& child(Node& parent, const std::string& name, glm::vec3 position = glm::vec3(0.0f)) {
        Node& n = parent.add_child(std::make_unique<Node>(name));
        n.local_position = position;
        return n;
    }
    Node& root(const std::string& name, glm::vec3 position = glm::vec3(0.0f), bool active = true) {
        Node& n = node(name, active);
        n.local_position = position;
        return n;
    }
    static engine::BoxCollider& box(Node& n, glm::vec3 size, bool trigger = false) {
        auto& b = n.add<engine::BoxCollider>();
        b.size = size;
        b.is_trigger = trigger;
        return b;
    }
    Node& ground() {
        Node& g = root("Ground", {0.0f, -0.5f, 0.0f});
        box(g, {400.0f, 1.0f, 400.0f});
        return g;
    }
    // A static trigger zone with a tag.
    Node& zone(const std::string& name, const std::string& tag, glm::vec3 at, glm::vec3 size) {
        Node& z = root(name, at);
        z.set_tag(tag);
        box(z, size, true);
        return z;
    }

    // A walkable animal: kinematic body without gravity, the clips "Walk", "Up", "Kick",
    // "Idle", a source whose clip is the walking sound, the controller, and its collider on
    // child 0 ("animal1" colliders of the herd sit one level deeper when `deep`).
    template <typename Controller = game::WalkingAnimal>
    Animal animal(Node& at, const std::string& tag = "animal", bool deep = false) {
        Animal a;
        a.root = &at;
        a.rb = &at.add<engine::Rigidbody>();
        a.rb->is_kinematic = true;
        a.rb->use_gravity = false;
        a.anim = &at.add<engine::Animation>();
        for (const char* clip : {"Walk", "Up", "Kick", "Idle"})
            a.anim->add_clip(engine::AnimClip{clip, 1.0f, std::string_view(clip) == "Walk", {}});
        a.anim->play_automatically = false;
        a.sound = &at.add<engine::AudioSource>();
        a.sound->clip = "walk";
        a.sound->play_on_awake = true;
        a.walker = &at.add<Controller>();
        a.walker->moveSpeed = 4;
        a.walker->turnSpeed = 90;
        a.walker->walk = "walk";
        a.walker->_up = "rear";
        a.walker->kick = "kick";
        Node& holder = deep ? child(child(at, "Model"), "Hull") : child(at, "Body");
        a.body = &holder;
        holder.set_tag(tag);
        a.collider = &holder.add<engine::MeshCollider>();
        return a;
    }
    Animal animal_root(const std::string& name, glm::vec3 at, const std::string& tag = "animal", bool deep = false) {
        return animal(root(name, at), tag, deep);
    }

    static void set_int(std::string_view key, int v) { engine::save_store().set_int(key, v); }
    static int get_int(std::string_view key) { return engine::save_store().get_int(key); }
    // Chooses a campaign the way the mode screen does (all six flags) and its level.
    static void campaign(game::AnimalMode mode, int level) {
        for (const auto& m : game::kModes) set_int(m.flag, m.mode == mode ? 1 : 0);
        set_int(game::keys_of(mode).level, level);
    }
    engine::Input& input() { return engine.system<engine::Input>(); }
    void axis(const char* name, float v) { input().set_axis_override(name, v); }
    engine::AudioSystem& audio() { return engine.system<engine::AudioSystem>(); }
};

inline const char* mode_name(game::AnimalMode m) {
    static const char* names[] = {"Horse", "Lion", "Sheep", "Cow", "Deer", "Dog"};
    return names[static_cast<int>(m)];
}

}  // namespace test
