#pragma once
// The main menu's showcase camera: circles slowly around the displayed vehicle, follows the
// player's horizontal drags and zooms in (field of view 50) while the screen is touched,
// out again (60) when it is released. The script moves its own node; the field of view is
// that of the scene's main camera.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class ShowcaseCamera : public engine::Behaviour {
public:
    engine::Ref<engine::Node> vehicleRoot;  // the camera circles around its position
    float cameraRotateSpeed = 5;
    engine::Ref<engine::Text> carNameUI;
    engine::Ref<engine::Image> bodyActiveUI;
    engine::Ref<engine::Image> wheelActiveUI;
    float x = 0;  // orbit step, degrees per frame
    float y = 0;
    int currentVehicleNumber = 0;
    int DoorsMode = 0;
    int LightsMode = 0;

    void update() override;
    void toggle_doors() { DoorsMode = DoorsMode == 0 ? 1 : 0; }
    void toggle_lights() { LightsMode = LightsMode == 0 ? 1 : 0; }
};

}  // namespace game
