#pragma once
// The way an animal walks to its goal zone: round fences, walls and the parked truck, in at the
// pen's opening. Solid things are footprints on the ground (rectangles), grown by the animal's
// clearance; the shortest way round them runs from corner to corner. Every corner knows its
// length of way to the goal (worked out once per goal), so the way from any place is the best
// corner it can see plus that corner's way: walking along it, the length only falls.
#include <glm/glm.hpp>

#include <vector>

namespace engine {
class Node;
}

namespace game {

// A rectangle on the ground plane (x, z): its centre, its unit x axis and its half sizes.
struct Footprint {
    glm::vec2 centre{0.0f};
    glm::vec2 axis{1.0f, 0.0f};
    glm::vec2 half{0.5f};

    bool contains(glm::vec2 p, float grow = 0.0f) const;
    // Whether the open segment a-b passes through the inside of the rectangle grown by `grow`.
    bool crosses(glm::vec2 a, glm::vec2 b, float grow = 0.0f) const;
};

class WalkWay {
public:
    struct Way {
        std::vector<glm::vec2> points;  // from the start to the goal
        float length = 0.0f;
    };

    // `clearance`: how far the way keeps from anything solid. Solids whose footprint holds the
    // goal (the truck round its own bed) are left out: the goal is reached through them.
    void build(std::vector<Footprint> solids, glm::vec2 goal, float clearance = 0.45f);
    bool built() const { return built_; }
    glm::vec2 goal() const { return goal_; }

    Way way(glm::vec2 from) const;
    // Whether the straight segment a-b is clear of every solid (those holding an end point count
    // by their own outline, not grown, so a start beside a fence still sees past it).
    bool clear(glm::vec2 a, glm::vec2 b) const;

    const std::vector<Footprint>& solids() const { return solids_; }

private:
    std::vector<Footprint> solids_;
    std::vector<glm::vec2> corners_;
    std::vector<float> to_goal_;  // per corner; < 0 when the goal cannot be reached from it
    std::vector<int> next_;       // per corner: the next corner on its way, -1 for the goal
    glm::vec2 goal_{0.0f};
    float clearance_ = 0.45f;
    bool built_ = false;
};

// The footprints of what stands solid in the current scene for a walking animal: every enabled,
// active collider that is no trigger, stands above the ground and reaches below `head` metres,
// and belongs to no body other than the truck's (which is parked while an animal walks). The
// nodes under `walkable` (the ramp) and within `radius` of `around` only.
std::vector<Footprint> walk_solids(const engine::Node* truck, const std::vector<const engine::Node*>& walkable,
                                   glm::vec2 around, float radius, float head = 1.2f);

}  // namespace game
