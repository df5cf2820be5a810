#include "engine/ui/AxisButton.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AxisButton::hold(float v, bool touching) {
    held_ = v;
    if (Input* in = Input::current()) in->hold_axis(this, axis, v, touching);
}

void AxisButton::let_go() {
    held_ = 0.0f;
    latch_ = Latch::None;
    if (Input* in = Input::current()) in->release_axis(this);
}

void AxisButton::release_or_ease() {
    if (return_seconds > 0.0f && held_ != 0.0f) {
        hold(held_, false);  // eases back in update
        return;
    }
    held_ = 0.0f;
    if (Input* in = Input::current()) in->release_axis(this);
}

void AxisButton::pressed_event() {
    latch_ = Latch::None;
    pressed_at_ = Time::unscaled_time();
    partner_during_press_ = false;
    note_partner();
    // Rising from where it is: a tap still easing back keeps its share.
    const bool same_side = held_ * value > 0.0f;
    hold(rise_seconds > 0.0f ? (same_side ? held_ : 0.0f) : value, true);
}

void AxisButton::note_partner() {
    Input* in = Input::current();
    if (!latch_with.empty() && latch_after > 0.0f && in && in->axis_held_by_other(latch_with, this))
        partner_during_press_ = true;
}

void AxisButton::rise() {
    const float step = static_cast<float>(Time::unscaled_delta_time()) / rise_seconds * std::fabs(value);
    const float next = std::fabs(value - held_) <= step ? value : held_ + std::copysign(step, value - held_);
    hold(next, true);
}

void AxisButton::press_ended() {
    Input* in = Input::current();
    const bool lifted = in && in->pointers_down() == 0;
    // A turn made while the pedal was already held (cruise) is done when let go: pressing GAS
    // again then drives on straight instead of taking the turn up again.
    const bool held_long = Time::unscaled_time() - pressed_at_ >= latch_after && !partner_during_press_;
    if (!latch_with.empty() && in && (lifted || (latch_on_slide && sliding_away())) && held_long) {
        // Wait for the partner's press; meanwhile the axis is free (lifting GAS coasts) or
        // eases back (a steering button).
        latch_ = Latch::Waiting;
        latch_deadline_ = Time::unscaled_time() + latch_grace;
        release_or_ease();
        return;
    }
    latch_ = Latch::None;
    release_or_ease();
}

void AxisButton::update() {
    if (pressed()) {
        note_partner();
        if (rise_seconds > 0.0f && held_ != value) rise();
        return;
    }
    Input* in = Input::current();
    if (!in) return;
    if (latch_ != Latch::None) {
        if (in->axis_held_by_other(axis, this)) {  // BRAKE (or GAS's partner) takes over
            let_go();
            return;
        }
        if (in->axis_touched(latch_with, this)) {
            if (latch_ != Latch::On) hold(value * latch_share, false);
            latch_ = Latch::On;
            return;
        }
        if (latch_ == Latch::On) {
            // The partner let go: coast (or ease back), and take the latch up again if the
            // pointer goes on to a partner within the grace.
            latch_ = Latch::Waiting;
            latch_deadline_ = Time::unscaled_time() + latch_grace;
            release_or_ease();
        } else if (Time::unscaled_time() > latch_deadline_) {
            latch_ = Latch::None;
        }
    }
    if (held_ == 0.0f) return;
    const float step = return_seconds > 0.0f
                           ? static_cast<float>(Time::unscaled_delta_time()) / return_seconds * std::fabs(value)
                           : std::fabs(held_);
    const float next = std::fabs(held_) <= step ? 0.0f : held_ - std::copysign(step, held_);
    if (next != 0.0f) {
        hold(next, false);
        return;
    }
    held_ = 0.0f;
    in->release_axis(this);
}

void AxisButton::on_disable() {
    Selectable::on_disable();
    let_go();
}

glm::vec4 AxisButton::tint() const {
    if (interactable && latch_ == Latch::On) return pressed_color;
    return Selectable::tint();
}

AT_REGISTER(AxisButton, s) {
    s.field("axis", &AxisButton::axis);
    s.field("value", &AxisButton::value);
    s.field("rise_seconds", &AxisButton::rise_seconds);
    s.field("return_seconds", &AxisButton::return_seconds);
    s.field("latch_share", &AxisButton::latch_share);
    s.field("latch_after", &AxisButton::latch_after);
    s.field("latch_on_slide", &AxisButton::latch_on_slide);
    s.field("latch_with", &AxisButton::latch_with);
    s.field("latch_grace", &AxisButton::latch_grace);
    s.field("slide", &AxisButton::slide);
    s.field("interactable", &AxisButton::interactable);
    s.field("normal_color", &AxisButton::normal_color);
    s.field("pressed_color", &AxisButton::pressed_color);
}

}  // namespace engine
