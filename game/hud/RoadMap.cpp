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

RoadMap::Hit RoadMap::nearest(glm::vec2 p) const {
    Hit best;
    best.distance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const glm::vec2 a = nodes_[edges_[i].a], b = nodes_[edges_[i].b];
        const float f = fraction_along(a, b, p);
        const glm::vec2 q = a + (b - a) * f;
        const float d = glm::distance(p, q);
        if (d < best.distance) best = {static_cast<int>(i), q, f * edges_[i].length, d};
    }
    return best;
}

RoadMap::Route RoadMap::route(glm::vec2 from, glm::vec2 to) const {
    Route r;
    const Hit start = nearest(from), goal = nearest(to);
    if (start.edge < 0 || goal.edge < 0) {
        r.points = {from, to};
        r.length = glm::distance(from, to);
        return r;
    }
    const Edge& se = edges_[start.edge];
    const Edge& ge = edges_[goal.edge];
    // Along one edge: no need to go through a junction.
    float best = std::numeric_limits<float>::max();
    std::vector<int> via;
    if (start.edge == goal.edge) best = std::abs(start.along - goal.along);

    // Shortest ways from both ends of the start edge to every node.
    const std::size_t n = nodes_.size();
    std::vector<std::vector<std::pair<int, float>>> links(n);
    for (const Edge& e : edges_) {
        links[e.a].emplace_back(e.b, e.length);
        links[e.b].emplace_back(e.a, e.length);
    }
    std::vector<float> dist(n, std::numeric_limits<float>::max());
    std::vector<int> back(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[se.a] = start.along;
    open.emplace(dist[se.a], se.a);
    const float to_b = se.length - start.along;
    if (to_b < dist[se.b]) {
        dist[se.b] = to_b;
        open.emplace(to_b, se.b);
    }
    while (!open.empty()) {
        const auto [d, at] = open.top();
        open.pop();
        if (d > dist[at]) continue;
        for (const auto& [next, len] : links[at])
            if (d + len < dist[next]) {
                dist[next] = d + len;
                back[next] = at;
                open.emplace(dist[next], next);
            }
    }
    int last = -1;
    for (const auto& [end, rest] : {std::pair{ge.a, goal.along}, std::pair{ge.b, ge.length - goal.along}})
        if (dist[end] + rest < best) {
            best = dist[end] + rest;
            last = end;
        }
    for (int at = last; at >= 0; at = back[at]) via.push_back(at);
    std::reverse(via.begin(), via.end());

    r.points.push_back(from);
    r.points.push_back(start.point);
    for (int v : via) r.points.push_back(nodes_[v]);
    r.points.push_back(goal.point);
    r.points.push_back(to);
    r.length = start.distance + best + goal.distance;
    return r;
}

}  // namespace game
