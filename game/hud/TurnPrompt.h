#pragma once
// The turn prompt of the driving screen: before each junction where the minimap's route turns,
// "→ right in 80 m" (or left), counting down as the truck nears it; hidden while an animal is
// walked, with no goal, or with no turn within reach.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Text;
}

namespace game {

class Minimap;

struct NextTurn {
    float distance;  // metres along the route to the corner
    bool right;
};

// The first corner of `route` (from the player at its first point) that turns by more than
// `min_turn_deg`, within `reach` metres. Short first legs (onto the road) are no turn.
std::optional<NextTurn> next_turn(const std::vector<glm::vec2>& route, float reach, float min_turn_deg = 30.0f);

// "→ right in 80 m", "← left in 120 m", "→ turn right" within `now` metres; distances to 10 m.
std::string turn_prompt_text(const NextTurn& turn, float now = 15.0f);

class TurnPrompt : public engine::Behaviour {
public:
    engine::Ref<Minimap> minimap;
    engine::Ref<engine::Node> box;  // shown with the prompt
    engine::Ref<engine::Text> label;
    float reach = 160.0f;  // m: turns further on are not announced yet

    void update() override;
};

}  // namespace game
