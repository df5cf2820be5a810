/*
 * Reads the view choice from the settings each frame and pushes it to both cameras and the label;
 * no copy is kept here. A button press works out the next view, stores it and then applies it, in
 * that order, because applying reads the stored value back.
 */
#include "game/cameras/CameraCycle.h"

#include "engine/core/Node.h"
#include "engine/render/FollowCamera.h"
#include "engine/ui/Text.h"
#include "game/state/Registration.h"
#include "game/state/Settings.h"

namespace game {
namespace {

using engine::FollowCamera;

engine::FollowCamera* camera_on(const engine::Ref<engine::Node>& ref) {
    engine::Node* n = ref.try_get();
    return n ? n->find<FollowCamera>() : nullptr;
}

const char* view_name(int view) {
    switch (view) {
        case FollowCamera::High: return "HIGH";
        case FollowCamera::Cab: return "CAB";
        default: return "CHASE";
    }
}

}  // namespace

int CameraCycle::stored_view() {
    const int v = static_cast<int>(camera_view());
    // A stored number outside the known views falls back to chase, so neither the cameras nor the
    // cycling step receives it.
    return v >= 0 && v < FollowCamera::kViewCount ? v : FollowCamera::Chase;
}

bool CameraCycle::walking() const {
    const engine::Node* n = follow_camera.try_get();
    // An unset follow camera counts as driving.
    return n && n->active_in_hierarchy();
}

int CameraCycle::shown_view() const {
    const int v = stored_view();
    return walking() && v == FollowCamera::Cab ? FollowCamera::Chase : v;
}

void CameraCycle::update() { apply(); }

void CameraCycle::apply() {
    const int v = stored_view();
    if (FollowCamera* drive = camera_on(drive_camera)) drive->set_view(v);
    // The animal has no cab: it is shown in the chase view instead.
    if (FollowCamera* follow = camera_on(follow_camera))
        follow->set_view(v == FollowCamera::Cab ? FollowCamera::Chase : v);
    // The text is set only when the name differs, not every frame.
    if (engine::Text* text = label.try_get(); text && text->text != view_name(shown_view()))
        text->set_text(view_name(shown_view()));
}

void CameraCycle::cycle_camera() {
    int next = 0;
    // Walking steps from the view shown, not the one stored. With cab (2) stored the animal is
    // seen in chase, so a press gives high; stepping from the stored 2 would give chase again and
    // change nothing on screen.
    if (walking())
        next = shown_view() == FollowCamera::Chase ? FollowCamera::High : FollowCamera::Chase;
    else
        next = (stored_view() + 1) % FollowCamera::kViewCount;
    set_camera_view(static_cast<CameraView>(next));  // kept in the settings and the store at once
    apply();
}

AT_REGISTER_AS(CameraCycle, "CameraCycle", s) {
    s.field("drive_camera", &CameraCycle::drive_camera);
    s.field("follow_camera", &CameraCycle::follow_camera);
    s.field("label", &CameraCycle::label);
    s.op("CycleCamera", &CameraCycle::cycle_camera);
}

}  // namespace game
