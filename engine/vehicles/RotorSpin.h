#pragma once
// RotorSpin: turns its node about its own `axis` like a rotor, spinning up from rest to
// `revs_per_second` over `spin_up_seconds` of scaled time (it stands still while the game is
// paused). Above `blur_above` revolutions per second the eye no longer follows the blades: the
// `blur` node (a see-through disc) comes on and the `blades` fade to `blurred_alpha`. When
// `sound` is set, its pitch follows the spin (0.6 at rest to 1 at full speed), so the rotor is
// heard winding up.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class AudioSource;

class RotorSpin : public Behaviour {
public:
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    float revs_per_second = 5.0f;
    float spin_up_seconds = 2.0f;
    float blur_above = 2.0f;
    float blurred_alpha = 0.3f;
    Ref<Node> blur;
    Array<Ref<Node>> blades;
    Ref<AudioSource> sound;

    void start() override;
    void update() override;
    float spin() const { return spin_; }  // revolutions per second now
    bool blurred() const { return blurred_; }

private:
    void show_blur(bool on);

    float spin_ = 0.0f;
    bool blurred_ = false;
    std::vector<float> blade_alpha_;
};

}  // namespace engine
