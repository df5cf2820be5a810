#pragma once
// The rider controller ("Human_Controller"): walks a character or mount over the ground with an
// Animator instead of clips. Every physics step it reads the axes "Vertical" and "Horizontal";
// four hold-to-move buttons set direction flags (press: _forwad, _backward, _left, _right;
// release: _upstate). The Animator's bools "walk" and "back" tell it which gait to show.
//
// Kept as the content expects it:
//   - the turn flags are crossed: `left` turns towards the right-hand side, `right` towards the
//     left (the scene wires the button showing "left" to _right);
//   - keys A and D turn only in the frame they went down, not while held;
//   - any non-zero "Horizontal" turns (no dead zone), unlike the animals' controller;
//   - the last test of a step rests the gait when "Vertical" is 0, "run" is not above 0 and no
//     direction button (or on-screen control holding an axis) is held: a held button keeps
//     the walk (or back) gait it set.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace game {

class RiderController : public engine::Behaviour {
public:
    float moveSpeed = 0;  // world units per second
    float turnSpeed = 0;  // degrees per second
    bool forward = false;
    bool backward = false;
    bool left = false;
    bool right = false;
    bool stop = false;    // a direction button is held; nothing reads it
    float axis = 0;       // the forward input capped at 0.5; nothing reads it
    int countgifts = 0;   // declared by the content; unused
    engine::Ref<engine::Animator> Person;
    engine::Ref<engine::Rigidbody> rb;

    void start() override;
    void fixed_update() override;

    // The hold-to-move buttons.
    void press_forward();   // "_forwad"
    void press_backward();  // "_backward"
    void press_left();      // "_left"
    void press_right();     // "_right"
    void release();         // "_upstate": every direction flag off, gait at rest

    // The movement step with the physics step length dt.
    void move_step(float dt);

private:
    void take_components();
    void gait(bool walk, bool back);
    void set_walk(bool on);
};

}  // namespace game
