#pragma once
// RenderScene: the live meshes, cameras and lights of one engine. Components join it while
// they are enabled on an active node. It holds no GPU state, so it costs nothing headless;
// the Renderer (windowed runs only) reads it every frame.
#include "engine/core/System.h"

#include <vector>

namespace engine {

class Engine;
class MeshRenderer;
class Camera;
class Light;

class RenderScene : public System {
public:
    ~RenderScene() override;

    // The engine's render scene, created on first use.
    static RenderScene& of(Engine& engine);

    void add(MeshRenderer& m);
    void remove(MeshRenderer& m);
    void add(Camera& c);
    void remove(Camera& c);
    void add(Light& l);
    void remove(Light& l);

    const std::vector<MeshRenderer*>& meshes() const { return meshes_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }

    // The camera that draws: the highest depth; on a tie the one enabled first.
    Camera* active_camera() const;
    // The light that lights the scene: the first one enabled.
    Light* main_light() const { return lights_.empty() ? nullptr : lights_.front(); }

private:
    std::vector<MeshRenderer*> meshes_;  // unordered (swap-removed)
    std::vector<Camera*> cameras_;       // in the order they were enabled
    std::vector<Light*> lights_;
};

}  // namespace engine
