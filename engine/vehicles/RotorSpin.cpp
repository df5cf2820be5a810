/*
 * Speeds a rotor up to its full rate, turns its node by that rate each frame, and swaps between
 * solid and blurred blades when the rate crosses blur_above. The blades' own alphas are stored at
 * start so show_blur can restore them.
 */
#include "engine/vehicles/RotorSpin.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace engine {

void RotorSpin::start() {
    blade_alpha_.clear();
    for (const auto& ref : blades.items()) {
        const Node* b = ref.try_get();
        const MeshRenderer* r = b ? b->find<MeshRenderer>() : nullptr;
        blade_alpha_.push_back(r ? r->color.a : 1.0f);
    }
    if (Node* disc = blur.try_get()) disc->set_active(false);
}

void RotorSpin::update() {
    const auto dt = static_cast<float>(Time::delta_time());
    // With the defaults the rate is 5 / 2 = 2.5, so spin_ passes blur_above (2) after 0.8 s. A
    // spin_up_seconds of zero gives full speed in one frame, and the floor on dt avoids dividing
    // by zero while time stands still.
    const float rate = spin_up_seconds > 0.0f ? revs_per_second / spin_up_seconds : revs_per_second / std::max(dt, 1e-6f);
    spin_ = std::min(revs_per_second, spin_ + rate * dt);
    // The turn is in degrees: 5 revolutions per second over 0.02 s is 36.
    node().rotate(axis * (spin_ * 360.0f * dt));
    if (const bool fast = spin_ > blur_above; fast != blurred_) show_blur(fast);
    if (AudioSource* s = sound.try_get()) s->pitch = 0.6f + 0.4f * (revs_per_second > 0.0f ? spin_ / revs_per_second : 1.0f);
}

void RotorSpin::show_blur(bool on) {
    blurred_ = on;
    if (Node* disc = blur.try_get()) disc->set_active(on);
    const auto& refs = blades.items();
    for (std::size_t i = 0; i < refs.size() && i < blade_alpha_.size(); ++i)
        if (const Node* b = refs[i].try_get())
            if (auto* r = b->find<MeshRenderer>()) r->color.a = on ? blurred_alpha : blade_alpha_[i];
}

AT_REGISTER(RotorSpin, s) {
    s.field("axis", &RotorSpin::axis);
    s.field("revs_per_second", &RotorSpin::revs_per_second);
    s.field("spin_up_seconds", &RotorSpin::spin_up_seconds);
    s.field("blur_above", &RotorSpin::blur_above);
    s.field("blurred_alpha", &RotorSpin::blurred_alpha);
    s.field("blur", &RotorSpin::blur);
    s.field("blades", &RotorSpin::blades);
    s.field("sound", &RotorSpin::sound);
}

}  // namespace engine
