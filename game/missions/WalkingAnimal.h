#pragma once
// The walkable animal: while enabled, the on-screen axes "Horizontal" and "Vertical" walk and
// turn it in every physics step, and it is kept upright every frame. Three actions for the
// animal panel's buttons: rear up (rear_up), kick (kick_out) and back to idle (up). Clips
// "Walk", "Up", "Kick", "Idle" on its Animation; its sounds on one AudioSource.
//
// A step that would push the animal into a solid prop (a fence, wall or hedge: a solid
// collider without a rigid body) is shortened to stop at the prop, and what is left of it
// slides along the prop when that way is clear, so the animal never presses into a fence
// and the physics never has to push it back out (which made it jitter in fence corners).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {
class Animation;
class Rigidbody;
class AudioSource;
}  // namespace engine

namespace game {

class WalkingAnimal : public engine::Behaviour {
public:
    float moveSpeed = 0;
    float turnSpeed = 0;
    bool forward = false;   // held forward input
    bool backward = false;  // held backward input
    bool left = false;      // turns towards the right-hand side (the flags are crossed)
    bool right = false;     // turns towards the left-hand side
    engine::Ref<engine::Animation> Person;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::AudioSource> _audiosource;
    bool checksound = false;
    std::string walk;
    std::string _up;
    std::string kick;

    void start() override;
    void update() override;
    void fixed_update() override;

    void rear_up();  // rear up
    void kick_out();
    void up();          // back to idle

    // The movement step with the physics step length dt (fixed_update passes 0.02 s scaled).
    void move_step(float dt);

private:
    engine::Routine wait();
    engine::Routine wait1();
    void take_components();
    // The part of a move from the animal's position that keeps clear of solid props.
    glm::vec3 clear_move(const glm::vec3& from, const glm::vec3& move, bool slide = true) const;
    void measure_body();

    float front_reach_ = 0.5f;   // from the node's origin to the front (or back) of the body
    float half_width_ = 0.3f;
    float probe_height_ = 0.4f;  // above the node's origin, where props are felt for
    bool measured_ = false;
};

// The same animal controller under a second name, for scene content that uses it.
class WalkingAnimalAlias : public WalkingAnimal {};

}  // namespace game
