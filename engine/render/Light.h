#pragma once
// Light: the sun. Shines along its node's +Z (rotate the node to aim it). Registered "Light":
//   color, intensity, ambient (the colour of unlit sides), shadows, shadow_strength (0..1),
//   shadow_distance (how far from the camera shadows are drawn, in metres).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

class RenderScene;

class Light : public Component {
public:
    ~Light() override;

    glm::vec4 color{1.0f, 0.97f, 0.9f, 1.0f};
    float intensity = 1.0f;
    glm::vec4 ambient{0.42f, 0.46f, 0.52f, 1.0f};
    bool shadows = true;
    float shadow_strength = 0.6f;
    float shadow_distance = 40.0f;

    void on_enable() override;
    void on_disable() override;

    // The direction the light travels, in world space.
    glm::vec3 direction() const;

private:
    friend class RenderScene;
    RenderScene* scene_ = nullptr;
};

}  // namespace engine
