#pragma once
// A System is an engine service that takes part in the frame (input, physics, UI, animation,
// audio, rendering, the save store). Systems are created on first use and live as long as
// the engine; components register with them and leave them when destroyed.
namespace engine {

class System {
public:
    virtual ~System() = default;
    // Lower runs first within each phase.
    virtual int order() const { return 0; }
    virtual void begin_frame() {}                 // 1. input edges and axes
    virtual void physics_step(double step) {}     // 3. inside the physics loop, after fixed_update
    virtual void ui_events() {}                   // 4. clicks, presses, releases, before update
    virtual void present() {}                     // 7. animation, audio, rendering
    virtual void end_frame() {}                   // 8. after destroys, before a scene switch
    virtual void scene_changed() {}               // after a new scene has been activated
};

}  // namespace engine
