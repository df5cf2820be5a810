#include "game/hud/RoadMap.h"

#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <limits>
#include <queue>

namespace game {
namespace {

// The point of segment ab nearest to p, as a fraction 0..1 along it.
float fraction_along(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    const glm::vec2 d = b - a;
    const float len2 = glm::dot(d, d);
    if (len2 <= 0.0f) return 0.0f;
    return std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f);
}

// Where segments ab and cd cross, as fractions along each; false when they do not.
bool crossing(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, float& t, float& u) {
    const glm::vec2 r = b - a, s = d - c;
    const float den = r.x * s.y - r.y * s.x;
    if (std::abs(den) < 1e-6f) return false;
    const glm::vec2 ac = c - a;
    t = (ac.x * s.y - ac.y * s.x) / den;
    u = (ac.x * r.y - ac.y * r.x) / den;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

}  // namespace

void RoadMap::add_piece(glm::vec2 a, glm::vec2 b) {
    if (glm::distance(a, b) > 0.0f) pieces_.emplace_back(a, b);
}

void RoadMap::add_pieces_under(const engine::Node& roads) {
    for (const auto& child : roads.children()) {
        if (!child->find<engine::MeshRenderer>()) continue;
        const glm::vec3 scale = child->lossy_scale();
        if (scale.x <= scale.z * 1.5f) continue;  // a patch, not a piece of road
        const glm::vec3 c = child->position();
        const glm::vec3 half = child->rotation() * glm::vec3(scale.x * 0.5f, 0.0f, 0.0f);
        add_piece({c.x - half.x, c.z - half.z}, {c.x + half.x, c.z + half.z});
    }
}

int RoadMap::node_at(glm::vec2 p) {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (glm::distance(nodes_[i], p) <= join_) return static_cast<int>(i);
    nodes_.push_back(p);
    return static_cast<int>(nodes_.size() - 1);
}

void RoadMap::build() {
    nodes_.clear();
    edges_.clear();
    // The places along each piece where the network meets it: its ends, crossings with other
    // pieces, and other pieces' ends that touch it.
    std::vector<std::vector<float>> cuts(pieces_.size());
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const auto [a, b] = pieces_[i];
        cuts[i] = {0.0f, 1.0f};
        for (std::size_t j = 0; j < pieces_.size(); ++j) {
            if (i == j) continue;
            const auto [c, d] = pieces_[j];
            float t = 0, u = 0;
            if (crossing(a, b, c, d, t, u)) cuts[i].push_back(t);
            for (glm::vec2 end : {c, d}) {
                const float f = fraction_along(a, b, end);
                if (glm::distance(a + (b - a) * f, end) <= join_) cuts[i].push_back(f);
            }
        }
        std::sort(cuts[i].begin(), cuts[i].end());
    }
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const auto [a, b] = pieces_[i];
        int prev = -1;
        for (float f : cuts[i]) {
            const int n = node_at(a + (b - a) * f);
            if (prev >= 0 && n != prev) {
                const bool known = std::any_of(edges_.begin(), edges_.end(), [&](const Edge& e) {
                    return (e.a == prev && e.b == n) || (e.a == n && e.b == prev);
                });
                if (!known) edges_.push_back({prev, n, glm::distance(nodes_[prev], nodes_[n])});
            }
            prev = n;
        }
    }
}

RoadMap::Route RoadMap::route(glm::vec2 from, glm::vec2 to) const {
    // Every road can be joined or left anywhere, off the road at `off_road` times the cost of
    // the same metres on it; so the way across a field wins only where the road goes a long
    // way round. Going straight is one of the choices.
    struct Join {
        glm::vec2 point;
        float along;  // metres from the edge's end a
        float off;    // metres off the road
    };
    auto join = [&](const Edge& e, glm::vec2 p) {
        const glm::vec2 a = nodes_[e.a], b = nodes_[e.b];
        const float f = fraction_along(a, b, p);
        const glm::vec2 q = a + (b - a) * f;
        return Join{q, f * e.length, glm::distance(p, q)};
    };
    const std::size_t n = nodes_.size();
    std::vector<Join> starts, goals;
    starts.reserve(edges_.size());
    goals.reserve(edges_.size());
    for (const Edge& e : edges_) {
        starts.push_back(join(e, from));
        goals.push_back(join(e, to));
    }

    float best = off_road_ * glm::distance(from, to);
    enum class Via { Straight, OneEdge, Network } via = Via::Straight;
    int one_edge = -1, goal_edge = -1, goal_node = -1;
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const float c = off_road_ * (starts[i].off + goals[i].off) + std::abs(starts[i].along - goals[i].along);
        if (c < best) {
            best = c;
            via = Via::OneEdge;
            one_edge = static_cast<int>(i);
        }
    }

    // Cheapest ways to every junction, from wherever the start joins a road.
    std::vector<std::vector<std::pair<int, float>>> links(n);
    for (const Edge& e : edges_) {
        links[e.a].emplace_back(e.b, e.length);
        links[e.b].emplace_back(e.a, e.length);
    }
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<int> back(n, -1);
    std::vector<int> entry(n, -1);  // the start's edge, for the junctions reached first from it
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const Edge& e = edges_[i];
        const float on = off_road_ * starts[i].off;
        for (const auto& [end, c] : {std::pair{e.a, on + starts[i].along}, std::pair{e.b, on + e.length - starts[i].along}})
            if (c < cost[end]) {
                cost[end] = c;
                back[end] = -1;
                entry[end] = static_cast<int>(i);
                open.emplace(c, end);
            }
    }
    while (!open.empty()) {
        const auto [c, at] = open.top();
        open.pop();
        if (c > cost[at]) continue;
        for (const auto& [next, len] : links[at])
            if (c + len < cost[next]) {
                cost[next] = c + len;
                back[next] = at;
                entry[next] = -1;
                open.emplace(cost[next], next);
            }
    }
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const Edge& e = edges_[i];
        const float off = off_road_ * goals[i].off;
        for (const auto& [end, rest] : {std::pair{e.a, goals[i].along}, std::pair{e.b, e.length - goals[i].along}})
            if (cost[end] + rest + off < best) {
                best = cost[end] + rest + off;
                via = Via::Network;
                goal_edge = static_cast<int>(i);
                goal_node = end;
            }
    }

    Route r;
    r.points.push_back(from);
    if (via == Via::OneEdge) {
        r.points.push_back(starts[one_edge].point);
        r.points.push_back(goals[one_edge].point);
    } else if (via == Via::Network) {
        std::vector<int> chain;
        int first = goal_node;
        for (int at = goal_node; at >= 0; at = back[at]) {
            chain.push_back(at);
            first = at;
        }
        std::reverse(chain.begin(), chain.end());
        r.points.push_back(starts[entry[first]].point);
        for (int v : chain) r.points.push_back(nodes_[v]);
        r.points.push_back(goals[goal_edge].point);
    }
    r.points.push_back(to);
    // Drop repeated points (a start or goal on the road itself).
    r.points.erase(std::unique(r.points.begin(), r.points.end(),
                               [](glm::vec2 a, glm::vec2 b) { return glm::distance(a, b) < 1e-3f; }),
                   r.points.end());
    if (r.points.size() < 2) r.points.push_back(to);
    for (std::size_t i = 1; i < r.points.size(); ++i) r.length += glm::distance(r.points[i - 1], r.points[i]);
    return r;
}

}  // namespace game
