#pragma once
// Small scene components that give the scenes motion and feedback: spinners, an arrow that
// points at the current goal, a marker that faces a destination, a spawner, a group switch.
// All motion uses scaled frame time, so it stands still while the game is paused.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace game {

// Spins about the world vertical at 100 degrees per second, keeping its tilt.
class Rotate : public engine::Behaviour {
public:
    glm::vec3 angle{0.0f};
    void start() override;
    void update() override;
};

// Turns about its own up axis at 50 degrees per second.
class SelfSpinner : public engine::Behaviour {
public:
    void update() override;
};

// Turns a UI image in its plane at `speed` degrees per second.
class ImageSpinner : public engine::Behaviour {
public:
    int speed = 0;
    void update() override;
};

// The pointing arrow: its forward axis follows the current goal.
class ArrowTarget : public engine::Behaviour {
public:
    static engine::Ref<ArrowTarget> instance_;  // the arrow whose start-up ran last
    engine::Ref<engine::Node> _target;
    void start() override;
    void update() override;
};

// Faces the destination chosen by the stored "currentlevel".
class LookAtDestination : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> Destination;
    engine::Ref<engine::Node> target;
    void start() override;
    void update() override;
};

// Places a copy of a template at its own position and rotation, as a new root node.
class RootCopy : public engine::Behaviour {
public:
    engine::Ref<engine::Node> env;
    void start() override;
};

// Shows the first node of a group and hides the others.
class FirstOfGroup : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> _levels;
    void _transparenteffect();
};

// Turns `node` so that its forward axis points at `target`, world up kept up.
void face(engine::Node& node, const engine::Node& target);

}  // namespace game
