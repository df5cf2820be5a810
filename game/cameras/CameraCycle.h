#pragma once
// The camera button of the Gameplay HUD. The player's camera choice is the camera of the
// settings in force (stored under "CameraView": 0 chase, 1 high view from above, 2 cab), so the
// settings panel sets it too; every frame the choice is applied to both cameras, so a change
// shows at once whoever made it.
//
// The button cycles chase → high → cab → chase while the truck is driven. While an animal
// is walked (its follow camera is up) there is no cab: the button cycles chase ↔ high, and a
// stored cab choice shows the animal in the chase view.
//
// Registered "CameraCycle":
//   drive_camera   the truck's camera node (carries a DriveCamera)
//   follow_camera  the walked animal's camera node (carries a FollowCamera)
//   label          optional text that names the view in use ("CHASE", "HIGH", "CAB")
//   cycle_camera()  the button's operation
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class FollowCamera;
class Text;
}  // namespace engine

namespace game {

class CameraCycle : public engine::Behaviour {
public:
    engine::Ref<engine::Node> drive_camera;
    engine::Ref<engine::Node> follow_camera;
    engine::Ref<engine::Text> label;

    void update() override;
    void cycle_camera();

    // The player's choice, 0..2.
    static int stored_view();
    // Whether the walked animal's camera is the one on screen.
    bool walking() const;
    // What the player sees now: the stored choice, with cab read as chase while walking.
    int shown_view() const;

private:
    void apply();
};

}  // namespace game
