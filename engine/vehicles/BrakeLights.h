#pragma once
// BrakeLights: the lamps at the back of a vehicle light up while its driver brakes (the brake
// input, or "Vertical" against the direction of travel), and go dark again when the brake is
// let go. `lights` are nodes with a MeshRenderer; their colour from the content is the unlit
// lamp, `lit_color` the lit one (above 1 so a lamp stays bright in the shade, as if it glowed).
// The VehicleController is the one on this node or the nearest ancestor.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class VehicleController;

class BrakeLights : public Behaviour {
public:
    Array<Ref<Node>> lights;
    glm::vec4 lit_color{2.4f, 0.25f, 0.18f, 1.0f};

    void start() override;
    void late_update() override;
    bool lit() const { return lit_; }

private:
    void show(bool lit);

    VehicleController* vehicle_ = nullptr;
    std::vector<glm::vec4> unlit_;
    bool lit_ = false;
};

}  // namespace engine
