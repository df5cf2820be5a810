#pragma once
// AxisButton: an on-screen control that holds an input axis at `value` while pressed, as
// on a phone (the left steering button holds "Horizontal" at -1, the gas pedal "Vertical"
// at 1). Several buttons on one axis add up. Deactivating or disabling it lets the axis go
// at once.
//
// For play with one pointer (one thumb, or a mouse), which cannot hold a pedal and a
// steering button together:
//   rise_seconds    pressed, the value grows to `value` over this time, so a short tap is a
//                   small correction and not a full swerve; 0 is full at once
//   return_seconds  let go, the value eases back to 0 over this time (from full) instead of
//                   snapping, so the wheels keep some lock while the pointer moves on to GAS;
//                   0 snaps back
//   latch_with      cruise: when this button is let go with no other pointer down (or its
//                   pointer slides off it onto another pad) and, within `latch_grace`
//                   seconds, a button holding the axis `latch_with` is pressed, this one
//                   holds its value again for as long as that press lasts (gas kept while
//                   steering) at `latch_share` of its value (gentle gas through a turn), and
//                   again for a steering press that follows within the grace.
//                   It shows pressed meanwhile. On BRAKE it lets one pointer reverse (or
//                   brake) while steering. On a steering button (latch_with "Vertical",
//                   latch_after 0.3, no latch on a slide) a turn held for a while stays on
//                   while GAS or BRAKE follows it, so the order of the presses does not
//                   matter; a short tap (a correction) never latches, nor does a turn
//                   made while a pedal already held the axis (GAS, then the arrow, then
//                   GAS again drives on straight). Another button on this axis (BRAKE)
//                   ends it at once. A second pointer already steering when GAS is let go
//                   does not latch: with two thumbs, lifting GAS still means coasting.
//   slide           a pointer held on this button that slides onto another sliding button
//                   moves its press there (UiSystem)
#include "engine/ui/UiElement.h"

#include <string>

namespace engine {

class AxisButton : public Selectable {
public:
    std::string axis = "Horizontal";
    float value = 1.0f;
    float rise_seconds = 0.0f;
    float return_seconds = 0.0f;
    std::string latch_with;
    float latch_grace = 0.6f;
    float latch_share = 1.0f;
    float latch_after = 0.0f;    // held at least this long before it can latch
    bool latch_on_slide = true;  // a pointer sliding off it onto another pad latches it too
    bool slide = false;

    bool slides() const override { return slide; }
    glm::vec4 tint() const override;
    // The value this button holds on its axis now (0 when it holds nothing).
    float held() const { return held_; }
    bool latched() const { return latch_ == Latch::On; }

    void update() override;
    void on_disable() override;

protected:
    void pressed_event() override;
    void press_ended() override;

private:
    enum class Latch { None, Waiting, On };
    void hold(float v, bool touching);
    void rise();
    void release_or_ease();
    void note_partner();
    double pressed_at_ = 0.0;
    bool partner_during_press_ = false;  // the latch_with axis was held during this press
    void let_go();
    float held_ = 0.0f;
    Latch latch_ = Latch::None;
    double latch_deadline_ = 0.0;
};

}  // namespace engine
