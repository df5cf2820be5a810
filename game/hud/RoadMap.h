#pragma once
// The road network seen from above, for the minimap: straight road pieces on the ground plane
// (x, z), joined where they meet, cross or end on one another, and the shortest way along them
// between two places.
#include <glm/glm.hpp>

#include <vector>

namespace engine {
class Node;
}

namespace game {

class RoadMap {
public:
    struct Edge {
        int a, b;
        float length;
    };
    struct Route {
        std::vector<glm::vec2> points;  // from the start to the goal, along the roads
        float length = 0.0f;            // metres, the walk to and from the roads included
    };

    // Pieces closer than `join` metres at an end count as connected. A metre off the road
    // costs `off_road` metres on it when the way is chosen.
    explicit RoadMap(float join = 3.0f, float off_road = 2.0f) : join_(join), off_road_(off_road) {}

    void add_piece(glm::vec2 a, glm::vec2 b);
    // Every child of `roads` with a mesh that is longer than wide is a straight piece along its
    // own x axis (its length the x scale); square patches (bends, junctions) join the pieces
    // and are left out.
    void add_pieces_under(const engine::Node& roads);
    // Joins the pieces into a network; call after the last add_piece.
    void build();

    // The best way from `from` to `to`: onto a road, along the roads and off them to the goal, or
    // straight across where the roads go too far round (a metre off the road counts `off_road`
    // metres). With no roads, the straight line. The length is in plain metres.
    Route route(glm::vec2 from, glm::vec2 to) const;

    const std::vector<glm::vec2>& nodes() const { return nodes_; }
    const std::vector<Edge>& edges() const { return edges_; }

private:
    int node_at(glm::vec2 p);

    float join_;
    float off_road_;
    std::vector<std::pair<glm::vec2, glm::vec2>> pieces_;
    std::vector<glm::vec2> nodes_;
    std::vector<Edge> edges_;
};

}  // namespace game
