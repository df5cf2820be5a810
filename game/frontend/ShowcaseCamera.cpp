/*
 * Orbits its node around vehicleRoot by x degrees per frame. update() picks a target for x and for
 * the field of view from whether the pointer is held, eases both towards it and then moves the
 * node, so x carries the motion from one frame to the next.
 */
#include "game/frontend/ShowcaseCamera.h"

#include "engine/core/Node.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#if AT_FRONTEND_HAS_RENDER
#include "engine/render/Camera.h"
#endif

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace game {
namespace {

// The clamp keeps a long frame from overshooting: a t of 2.5 lands exactly on the target.
float lerp01(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); }

bool pointer_held() {
    const engine::Input* input = engine::Input::current();
    // Without an input system the pointer counts as released.
    return input && input->pointer_down();
}

// Turns the node about the world's up axis through `pivot`, position and orientation alike.
void rotate_around(engine::Node& node, const glm::vec3& pivot, float degrees) {
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
    // Turning the offset and the orientation by the same amount keeps the pivot at the same place
    // in the view.
    node.set_position(pivot + turn * (node.position() - pivot));
    node.set_rotation(turn * node.rotation());
}

}  // namespace

void ShowcaseCamera::update() {
    const float dt = static_cast<float>(engine::Time::delta_time());
#if AT_FRONTEND_HAS_RENDER
    engine::Camera* camera = engine::Camera::main();
#endif
    float fov_target = 60.0f;
    if (pointer_held()) {
        const float drag = std::clamp(engine::Input::get_axis("Mouse X"), -2.0f, 2.0f);
        // With a speed of 5 and the drag limited to 2, the target is at most 10 degrees per frame
        // either way.
        x = lerp01(x, drag * cameraRotateSpeed, dt * 5.0f);
#if AT_FRONTEND_HAS_RENDER
        if (camera) camera->fov = std::clamp(camera->fov, 50.0f, 60.0f);
#endif
        fov_target = 50.0f;
    } else {
        // The idle target is slow: a speed of 5 gives 0.1 degrees per frame.
        x = lerp01(x, cameraRotateSpeed * 0.02f, dt * 10.0f);
    }
#if AT_FRONTEND_HAS_RENDER
    if (camera) camera->fov = lerp01(camera->fov, fov_target, dt);
#else
    (void)fov_target;
#endif
    rotate_around(node(), vehicleRoot->position(), x);
}

AT_REGISTER_AS(ShowcaseCamera, "MainMenuscript", s) {
    s.field("vehicleRoot", &ShowcaseCamera::vehicleRoot);
    s.field("cameraRotateSpeed", &ShowcaseCamera::cameraRotateSpeed);
    s.field("carNameUI", &ShowcaseCamera::carNameUI);
    s.field("bodyActiveUI", &ShowcaseCamera::bodyActiveUI);
    s.field("wheelActiveUI", &ShowcaseCamera::wheelActiveUI);
    s.field("x", &ShowcaseCamera::x);
    s.field("y", &ShowcaseCamera::y);
    s.field("currentVehicleNumber", &ShowcaseCamera::currentVehicleNumber);
    s.field("DoorsMode", &ShowcaseCamera::DoorsMode);
    s.field("LightsMode", &ShowcaseCamera::LightsMode);
    s.op("CarDoors", &ShowcaseCamera::toggle_doors);
    s.op("CarLights", &ShowcaseCamera::toggle_lights);
}

}  // namespace game
