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

    // Pieces closer than `join` metres at an end count as connected.
    explicit RoadMap(float join = 3.0f) : join_(join) {}

    void add_piece(glm::vec2 a, glm::vec2 b);
    // Every child of `roads` with a mesh that is longer than wide is a straight piece along its
    // own x axis (its length the x scale); square patches (bends, junctions) join the pieces
    // and are left out.
    void add_pieces_under(const engine::Node& roads);
    // Joins the pieces into a network; call after the last add_piece.
    void build();

    // The shortest way from `from` to `to`: straight to the nearest road, along the roads, and
    // from the road nearest to the goal straight to it. With no roads, the straight line.
    Route route(glm::vec2 from, glm::vec2 to) const;

    const std::vector<glm::vec2>& nodes() const { return nodes_; }
    const std::vector<Edge>& edges() const { return edges_; }

private:
    struct Hit {
        int edge = -1;
        glm::vec2 point{0.0f};
        float along = 0.0f;  // metres from the edge's end a
        float distance = 0.0f;
    };
    Hit nearest(glm::vec2 p) const;
    int node_at(glm::vec2 p);

    float join_;
    std::vector<std::pair<glm::vec2, glm::vec2>> pieces_;
    std::vector<glm::vec2> nodes_;
    std::vector<Edge> edges_;
};

}  // namespace game
