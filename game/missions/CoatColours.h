#pragma once
// The elephants' coats ("materialschangeshorse"): five material sets, chosen with the colour
// buttons in horse level 1 (the first elephant) and level 2 (the second), stored in the save
// store ("horse1cl", "horse1cl2": 0 none, 1..5 a coat) and put back on both elephants at
// start-up. Each elephant has its main renderers listed; elements 0 and 1 take the coat.
//
// A material here is a colour; a material set is the list a renderer takes at once. A mesh
// renderer draws one material, so it takes the set's first. In a scene file:
//   "_materialh1": [[0.55, 0.55, 0.58, 1]], "_horse": ["Model/Body#MeshRenderer", "Model/Head/Skull#MeshRenderer"]
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {
class MeshRenderer;
}

namespace game {

struct MaterialSet {
    std::vector<glm::vec4> materials;
};

class CoatColours : public engine::Behaviour {
public:
    static constexpr int kCoats = 5;

    MaterialSet coat1, coat2, coat3, coat4, coat5;  // "_materialh1" … "_materialh5"
    engine::Array<engine::Ref<engine::MeshRenderer>> first_elephant;   // "_horse"
    engine::Array<engine::Ref<engine::MeshRenderer>> second_elephant;  // "_horse2"

    void start() override;  // the stored coats go back on

    // Coat 1..5 for the elephant of the current level (the colour buttons).
    void choose(int coat);
    void first_coat() { choose(1); }
    void second_coat() { choose(2); }
    void third_coat() { choose(3); }
    void fourth_coat() { choose(4); }
    void fifth_coat() { choose(5); }

private:
    const MaterialSet& coat_set(int coat) const;
    void dress(engine::Array<engine::Ref<engine::MeshRenderer>>& renderers, int coat);
};

}  // namespace game

namespace engine {
template <>
game::MaterialSet decode_value<game::MaterialSet>(const Json& j);
}
