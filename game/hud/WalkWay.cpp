#include "game/hud/WalkWay.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletCollisionCommon.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <queue>

namespace game {
namespace {

constexpr float kCornerOut = 0.05f;  // m: corners stand this far outside their grown rectangle

glm::vec2 to_local(const Footprint& f, glm::vec2 p) {
    const glm::vec2 d = p - f.centre;
    return {glm::dot(d, f.axis), glm::dot(d, glm::vec2(-f.axis.y, f.axis.x))};
}

}  // namespace

bool Footprint::contains(glm::vec2 p, float grow) const {
    const glm::vec2 l = to_local(*this, p);
    return std::abs(l.x) < half.x + grow && std::abs(l.y) < half.y + grow;
}

bool Footprint::crosses(glm::vec2 a, glm::vec2 b, float grow) const {
    // Clips the segment against the rectangle in its own frame; it crosses when a piece of
    // it longer than a few millimetres lies inside.
    const glm::vec2 la = to_local(*this, a), lb = to_local(*this, b);
    const glm::vec2 h = half + glm::vec2(grow);
    const glm::vec2 d = lb - la;
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 2; ++k) {
        if (std::abs(d[k]) < 1e-7f) {
            if (la[k] <= -h[k] || la[k] >= h[k]) return false;
            continue;
        }
        float e = (-h[k] - la[k]) / d[k], x = (h[k] - la[k]) / d[k];
        if (e > x) std::swap(e, x);
        t0 = std::max(t0, e);
        t1 = std::min(t1, x);
        if (t0 >= t1) return false;
    }
    return (t1 - t0) * glm::length(d) > 0.005f;
}

bool WalkWay::clear(glm::vec2 a, glm::vec2 b) const {
    for (const Footprint& s : solids_) {
        if (s.contains(a) || s.contains(b)) continue;  // standing in it (on the truck's bed)
        // A start or end beside (inside the grown outline of) a solid is judged by its outline.
        const bool end_near = s.contains(a, clearance_) || s.contains(b, clearance_);
        if (s.crosses(a, b, end_near ? 0.0f : clearance_)) return false;
    }
    return true;
}

void WalkWay::build(std::vector<Footprint> solids, glm::vec2 goal, float clearance) {
    solids.erase(std::remove_if(solids.begin(), solids.end(), [&](const Footprint& s) { return s.contains(goal); }),
                 solids.end());
    solids_ = std::move(solids);
    goal_ = goal;
    clearance_ = clearance;
    corners_.clear();
    auto corner = [](const Footprint& s, glm::vec2 h, int k) {
        const glm::vec2 side(-s.axis.y, s.axis.x);
        return s.centre + s.axis * ((k & 1) ? h.x : -h.x) + side * ((k & 2) ? h.y : -h.y);
    };
    for (const Footprint& s : solids_) {
        const glm::vec2 h = s.half + glm::vec2(clearance + kCornerOut);
        for (int k = 0; k < 4; ++k) {
            const glm::vec2 c = corner(s, h, k);
            // A corner inside another solid's grown outline is no way round.
            if (std::none_of(solids_.begin(), solids_.end(), [&](const Footprint& o) { return o.contains(c, clearance); }))
                corners_.push_back(c);
        }
        // A solid standing within another's footprint (a side of the truck's bed within the
        // truck) also gets corners just outside its own outline: the way off the bed runs
        // between the sides and out past their ends (down the ramp), where the grown corners
        // cannot be seen from the bed.
        const Footprint* host = nullptr;
        for (const Footprint& o : solids_) {
            if (&o == &s) continue;
            bool within = true;
            for (int k = 0; k < 4 && within; ++k) within = o.contains(corner(s, s.half, k), 0.01f);
            if (within) host = &o;
        }
        if (!host) continue;
        for (int k = 0; k < 4; ++k) {
            const glm::vec2 c = corner(s, s.half + glm::vec2(kCornerOut), k);
            if (std::none_of(solids_.begin(), solids_.end(), [&](const Footprint& o) {
                    return &o != host && &o != &s && (o.contains(c, clearance) || o.crosses(s.centre, c));
                }))
                corners_.push_back(c);
        }
    }
    const int n = static_cast<int>(corners_.size());
    // Visibility between the corners and to the goal, then the shortest way back from the goal.
    std::vector<std::vector<std::pair<int, float>>> seen(n);
    to_goal_.assign(n, -1.0f);
    next_.assign(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (int i = 0; i < n; ++i) {
        if (clear(corners_[i], goal)) open.push({glm::distance(corners_[i], goal), i});
        for (int j = i + 1; j < n; ++j)
            if (clear(corners_[i], corners_[j])) {
                const float d = glm::distance(corners_[i], corners_[j]);
                seen[i].push_back({j, d});
                seen[j].push_back({i, d});
            }
    }
    std::vector<int> from(n, -1);
    std::vector<float> best(n, std::numeric_limits<float>::infinity());
    {
        std::priority_queue<Item, std::vector<Item>, std::greater<>> seeds = open;
        while (!seeds.empty()) {
            best[seeds.top().second] = std::min(best[seeds.top().second], seeds.top().first);
            seeds.pop();
        }
    }
    std::vector<bool> done(n, false);
    while (!open.empty()) {
        const auto [d, i] = open.top();
        open.pop();
        if (done[i] || d > best[i]) continue;
        done[i] = true;
        to_goal_[i] = d;
        next_[i] = from[i];
        for (const auto& [j, len] : seen[i])
            if (!done[j] && d + len < best[j]) {
                best[j] = d + len;
                from[j] = i;
                open.push({best[j], j});
            }
    }
    built_ = true;
}

WalkWay::Way WalkWay::way(glm::vec2 from) const {
    Way w;
    w.points.push_back(from);
    if (!built_ || clear(from, goal_)) {
        w.points.push_back(goal_);
        w.length = glm::distance(from, goal_);
        return w;
    }
    int first = -1;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < corners_.size(); ++i) {
        if (to_goal_[i] < 0.0f) continue;
        const float d = glm::distance(from, corners_[i]) + to_goal_[i];
        if (d < best && clear(from, corners_[i])) {
            best = d;
            first = static_cast<int>(i);
        }
    }
    if (first < 0) {  // shut in: the straight line is all there is to show
        w.points.push_back(goal_);
        w.length = glm::distance(from, goal_);
        return w;
    }
    for (int i = first; i >= 0; i = next_[i]) w.points.push_back(corners_[i]);
    w.points.push_back(goal_);
    w.length = best;
    return w;
}

std::vector<Footprint> walk_solids(const engine::Node* truck, const std::vector<const engine::Node*>& walkable,
                                   glm::vec2 around, float radius, float head) {
    std::vector<Footprint> out;
    for (engine::Component* c : engine::Engine::current().ordered_components()) {
        auto* collider = dynamic_cast<engine::Collider*>(c);
        if (!collider || collider->is_trigger || !collider->enabled() || !collider->node().active_in_hierarchy()) continue;
        const engine::Node& node = collider->node();
        if (const engine::Rigidbody* body = collider->attached_rigidbody(); body && (!truck || &body->node() != truck))
            continue;  // animals and traffic move
        bool skip = false;
        for (const engine::Node* w : walkable)
            for (const engine::Node* n = &node; n && !skip; n = n->parent()) skip = n == w;
        if (skip) continue;
        const glm::vec3 scale = glm::abs(node.lossy_scale());
        const glm::quat q = node.rotation();
        float bottom = 0.0f, top = 0.0f;
        Footprint f;
        if (auto* box = dynamic_cast<engine::BoxCollider*>(collider)) {
            const glm::vec3 centre = node.position() + q * (box->center * scale);
            const glm::vec3 half = box->size * scale * 0.5f;
            // The rectangle of the box's two axes nearest the ground plane.
            const glm::vec3 ax[3] = {q * glm::vec3(1, 0, 0), q * glm::vec3(0, 1, 0), q * glm::vec3(0, 0, 1)};
            int up = 0;
            for (int k = 1; k < 3; ++k)
                if (std::abs(ax[k].y) > std::abs(ax[up].y)) up = k;
            const int u = up == 0 ? 1 : 0;
            glm::vec2 a(ax[u].x, ax[u].z);
            if (glm::length(a) < 1e-4f) continue;
            a = glm::normalize(a);
            f.centre = {centre.x, centre.z};
            f.axis = a;
            // Tilted boxes are rare: their spread on the ground covers them.
            const glm::vec2 side(-a.y, a.x);
            float hx = 0.0f, hy = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const glm::vec2 g(ax[k].x * half[k], ax[k].z * half[k]);
                hx += std::abs(glm::dot(g, a));
                hy += std::abs(glm::dot(g, side));
            }
            f.half = {hx, hy};
            const float spread = std::abs(ax[0].y) * half.x + std::abs(ax[1].y) * half.y + std::abs(ax[2].y) * half.z;
            bottom = centre.y - spread;
            top = centre.y + spread;
        } else {
            std::unique_ptr<btCollisionShape> shape = collider->make_shape(scale);
            const glm::vec3 p = node.position() + q * (collider->center * scale);
            btTransform t(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
            btVector3 lo, hi;
            shape->getAabb(t, lo, hi);
            f.centre = {(lo.x() + hi.x()) * 0.5f, (lo.z() + hi.z()) * 0.5f};
            f.half = {(hi.x() - lo.x()) * 0.5f, (hi.z() - lo.z()) * 0.5f};
            bottom = lo.y();
            top = hi.y();
        }
        if (top < 0.15f || bottom > head) continue;  // flat in the ground, or overhead
        if (glm::distance(f.centre, around) > radius + glm::length(f.half)) continue;
        out.push_back(f);
    }
    return out;
}

}  // namespace game
