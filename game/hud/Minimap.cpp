/*
 * Works out where the player is, where the goal lies and the way between them, then draws that as
 * a map with the heading up. Each update refreshes the positions, picks the goal, takes a route
 * from the road graph when driving or from the walking way on foot, and eases the length shown.
 * The view finds the Minimap on its own node and reads those results through accessors. Positions
 * are world x and z held in a vec2.
 */
#include "game/hud/Minimap.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/FollowCamera.h"
#include "engine/ui/Text.h"
#include "game/fx/Guidance.h"
#include "game/fx/ArrowTarget.h"
#include "game/state/Registration.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {
namespace {

glm::vec2 ground(const glm::vec3& p) { return {p.x, p.z}; }

}  // namespace

// The limit is 999.5 because that is where rounding would give "1000 m": 999.4 reads "999 m" and
// 999.5 reads "1.0 km".
std::string Minimap::distance_label(float metres) {
    if (metres >= 999.5f) return fmt::format("{:.1f} km", metres / 1000.0f);
    return fmt::format("{} m", static_cast<int>(std::lround(metres)));
}

// Uses up metres segment by segment. With segments of 10 and 30 m, a lead of 25 m leaves 15 for
// the second and lands halfway along it. Without a route the answer is the player's place.
glm::vec2 Minimap::lead_point(float metres) const {
    const auto& pts = route_.points;
    if (pts.empty()) return centre_;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const float len = glm::distance(pts[i - 1], pts[i]);
        if (len >= metres && len > 0.0f) return pts[i - 1] + (pts[i] - pts[i - 1]) * (metres / len);
        metres -= len;
    }
    return pts.back();
}

void Minimap::start() {
    // off_road is handed to the road map here, at start-up; update does not pass it on again.
    map_ = RoadMap(3.0f, off_road);
    if (const engine::Node* r = roads.try_get()) map_.add_pieces_under(*r);
    map_.build();
}

void Minimap::update() {
    const engine::Node& truck_node = *player;
    const engine::Node* focus = &truck_node;
    walking_ = false;
    if (const engine::FollowCamera* cam = follow_camera.try_get(); cam && cam->is_active_and_enabled())
        if (const engine::Node* walked = cam->target.try_get()) {
            focus = walked;
            walking_ = true;
        }
    truck_ = ground(truck_node.position());
    centre_ = ground(focus->position());
    const glm::vec2 fwd = ground(focus->forward());
    // Pointing straight up or down leaves no ground direction, so the last heading stays and
    // remains of unit length.
    if (glm::length(fwd) > 1e-4f) heading_ = glm::normalize(fwd);

    const engine::Node* goal = nullptr;
    if (const WalkGoalMarkers* w = walk_goals.try_get(); w && walking_) goal = w->nearest(focus->position());
    if (!goal) {
        const ArrowTarget* a = arrow.try_get();
        if (!a) a = ArrowTarget::instance_.try_get();
        goal = a ? a->_target.try_get() : nullptr;
    }
    has_goal_ = goal != nullptr;
    goal_ = goal;
    if (!has_goal_) {
        route_ = {};
        // Forgetting the goal makes the next one count as new, so its length appears at once and
        // is not eased from an old value.
        eased_goal_ = nullptr;
        if (engine::Text* t = distance_text.try_get()) t->set_text("");
        return;
    }
    const glm::vec2 to = ground(goal->position());
    const WalkGoalMarkers* marks = walk_goals.try_get();
    const engine::Node* zone = walking_ && marks ? marks->zone_for(goal) : goal;
    if (walking_) {
        walk_route(truck_node, *goal, zone);
    } else {
        route_ = map_.route(centre_, to);
    }
    // Easing goes by the zone where there is one, so a change between goals of the same zone is
    // not taken for a new destination.
    ease_length(zone ? zone : goal);
    if (engine::Text* t = distance_text.try_get()) t->set_text(distance_label(shown_length_));
}

void Minimap::walk_route(const engine::Node& truck, const engine::Node& goal, const engine::Node* zone) {
    // An animal walks round what is solid (fences, walls, the parked truck) and in at the
    // opening; the way is worked out again when its goal moves, and every `rebuild_seconds` for
    // what moves meanwhile (a cage door swinging open).
    const glm::vec2 to = ground(goal.position());
    const double now = engine::Time::time();
    // The test covers a first build, another goal, a goal that moved more than 0.3 m, and age. The
    // walker's own movement is not among them, since the way is asked for from its present place
    // below.
    if (!way_.built() || way_goal_ != &goal || glm::distance(way_.goal(), to) > 0.3f ||
        now - way_built_at_ >= rebuild_seconds) {
        way_built_at_ = now;
        std::vector<const engine::Node*> skip;
        for (const auto& w : walkable)
            if (const engine::Node* n = w.try_get()) skip.push_back(n);
        // The area reaches 25 m beyond the goal's distance but is at least 40 m: a goal 10 m off
        // gives 40, one 30 m off gives 55.
        const float reach = std::max(40.0f, glm::distance(centre_, to) + 25.0f);
        way_.build(walk_solids(&truck, skip, to, reach), to);
        way_goal_ = &goal;
    }
    const WalkWay::Way w = way_.way(centre_);
    route_ = {w.points, w.length};
    // A mark at the foot of the ramp: the way goes on up the ramp to the zone on the bed.
    if (zone && zone != &goal && glm::distance(to, ground(zone->position())) > 0.05f) {
        const glm::vec2 bed = ground(zone->position());
        // Length and points grow together, so the readout matches the line drawn.
        route_.length += glm::distance(to, bed);
        route_.points.push_back(bed);
    }
}

void Minimap::ease_length(const engine::Node* destination) {
    const float target = route_.length;
    // follow_camera can be followed here because walking_ is set in update only after the camera
    // and its target were both found.
    const engine::Node* focus = walking_ ? follow_camera->target.try_get() : player.try_get();
    if (destination != eased_goal_ || focus != eased_focus_) {  // a new goal or a new walker: at once
        eased_goal_ = destination;
        eased_focus_ = focus;
        shown_length_ = target;
        ease_rate_ = 0.0f;
        return;
    }
    const float gap = target - shown_length_;
    // A jump of 40 m with ease_seconds at 1 sets 40 m/s. As the gap shrinks the quotient falls,
    // and max keeps the first rate so the readout does not slow down towards the end.
    if (std::abs(gap) > ease_jump) ease_rate_ = std::max(ease_rate_, std::abs(gap) / std::max(ease_seconds, 1e-3f));
    const float step = ease_rate_ * static_cast<float>(engine::Time::delta_time());
    // With no easing under way the readout follows the route exactly. The second test ends an
    // easing without stepping past the target.
    if (ease_rate_ <= 0.0f || std::abs(gap) <= step) {
        shown_length_ = target;
        ease_rate_ = 0.0f;
    } else {
        shown_length_ += gap > 0.0f ? step : -step;
    }
}

namespace {

// Whether b continues a's row or column: the same two sides across, overlapping or touching along.
bool continues(const engine::UiBox& a, const engine::UiBox& b) {
    constexpr float kSame = 1e-3f;  // reference pixels
    auto same = [](float x, float y) { return std::abs(x - y) <= kSame; };
    if (same(a.min.y, b.min.y) && same(a.max.y, b.max.y))
        return b.min.x <= a.max.x + kSame && b.max.x >= a.min.x - kSame;
    if (same(a.min.x, b.min.x) && same(a.max.x, b.max.x))
        return b.min.y <= a.max.y + kSame && b.max.y >= a.min.y - kSame;
    return false;
}

}  // namespace

void fill_squares(engine::UiDrawContext& ctx, std::span<const engine::UiBox> squares, const glm::vec4& color) {
    if (squares.empty()) return;
    if (color.a < 1.0f) {
        for (const engine::UiBox& s : squares) ctx.fill(s, color);
        return;
    }
    // Squares spanning x 0 to 3 and 1.8 to 4.8 in one row become a single box from 0 to 4.8. Only
    // neighbours in the list are joined, which keeps the drawing order.
    engine::UiBox run = squares.front();
    for (std::size_t i = 1; i < squares.size(); ++i) {
        const engine::UiBox& s = squares[i];
        if (continues(run, s)) {
            run.min = glm::min(run.min, s.min);
            run.max = glm::max(run.max, s.max);
            continue;
        }
        ctx.fill(run, color);
        run = s;
    }
    // The loop draws a run when the next one begins, so the last run is still waiting here.
    ctx.fill(run, color);
}

void MinimapView::draw(engine::UiDrawContext& ctx, const engine::UiBox& box) {
    ctx.fill(box, background);
    const Minimap* m = node().find<Minimap>();
    if (!m) return;
    const glm::vec2 mid = (box.min + box.max) * 0.5f;
    const float half = std::min(box.size().x, box.size().y) * 0.5f;
    // Half the shorter side stands for radius: 100 pixels for 150 m is about 0.67 pixels per
    // metre. The floor of 1 avoids dividing by a radius of zero.
    const float scale = half / std::max(m->radius, 1.0f);  // reference pixels per metre
    const glm::vec2 up = m->heading();
    const glm::vec2 right{up.y, -up.x};  // a quarter turn clockwise seen from above
    // Projecting onto right and up turns the world with the player: a place 30 m along the heading
    // lands 30 * scale above the middle.
    auto to_map = [&](glm::vec2 world) {
        const glm::vec2 d = world - m->centre();
        return mid + glm::vec2(glm::dot(d, right), glm::dot(d, up)) * scale;
    };
    const float inset = 4.0f;
    auto inside = [&](glm::vec2 p) {
        return p.x >= box.min.x + inset && p.x <= box.max.x - inset && p.y >= box.min.y + inset &&
               p.y <= box.max.y - inset;
    };
    auto dot = [&](glm::vec2 p, float size, const glm::vec4& color) {
        ctx.fill({p - glm::vec2(size * 0.5f), p + glm::vec2(size * 0.5f)}, color);
    };
    // A line as a row of squares, left out where it leaves the map.
    auto line = [&](glm::vec2 a, glm::vec2 b, float size, const glm::vec4& color) {
        const glm::vec2 pa = to_map(a), pb = to_map(b);
        const float len = glm::distance(pa, pb);
        // Steps of about 0.6 of a square make neighbours overlap: a line of 30 pixels with squares
        // of 5 gets 10 steps and 11 squares, both ends included.
        const int steps = std::max(1, static_cast<int>(len / (size * 0.6f)));
        squares_.clear();
        for (int i = 0; i <= steps; ++i) {
            const glm::vec2 p = pa + (pb - pa) * (static_cast<float>(i) / static_cast<float>(steps));
            if (inside(p)) squares_.push_back({p - glm::vec2(size * 0.5f), p + glm::vec2(size * 0.5f)});
        }
        fill_squares(ctx, squares_, color);
    };
    const RoadMap& roads = m->road_map();
    const float road_px = std::max(3.0f, 8.0f * scale);
    // Later fills cover earlier ones, so the order is roads, route, goal, parked truck, player.
    for (const RoadMap::Edge& e : roads.edges()) line(roads.nodes()[e.a], roads.nodes()[e.b], road_px, road_color);

    if (m->has_goal()) {
        const auto& pts = m->route().points;
        for (std::size_t i = 1; i < pts.size(); ++i) line(pts[i - 1], pts[i], road_px * 0.6f, route_color);
        // The goal; beyond the edge it sits on the edge, in its direction.
        glm::vec2 g = pts.empty() ? mid : to_map(pts.back());
        const glm::vec2 lo = box.min + glm::vec2(inset + 6.0f), hi = box.max - glm::vec2(inset + 6.0f);
        if (!inside(g)) {
            const glm::vec2 d = g - mid;
            // The smaller factor brings the offset back to the first edge it meets. With a half of
            // 100 the limit is 90, so an offset of (180, 60) is scaled by 0.5 to (90, 30). The 1e9
            // stands in for an axis with almost no offset, where dividing would fail.
            const float k = std::min(std::abs(d.x) > 1e-3f ? (half - inset - 6.0f) / std::abs(d.x) : 1e9f,
                                     std::abs(d.y) > 1e-3f ? (half - inset - 6.0f) / std::abs(d.y) : 1e9f);
            g = mid + d * std::min(k, 1.0f);
        }
        // The 10 pixel margin is wider than half of the 14 pixel mark, so the mark stays whole
        // inside the box.
        g = glm::clamp(g, lo, hi);
        dot(g, 14.0f, glm::vec4(0, 0, 0, 0.8f));
        dot(g, 10.0f, goal_color);
    }
    // When driving, the truck is the player in the middle and needs no mark of its own.
    if (m->walking()) {
        const glm::vec2 t = to_map(m->truck());
        if (inside(t)) dot(t, 9.0f, glm::vec4(0.75f, 0.75f, 0.8f, 1.0f));
    }
    // The player, pointing up.
    dot(mid, 14.0f, glm::vec4(0, 0, 0, 0.8f));
    dot(mid, 10.0f, player_color);
    // Smaller squares 8 and 12 pixels above the middle taper into a tip.
    dot(mid + glm::vec2(0.0f, 8.0f), 6.0f, player_color);
    dot(mid + glm::vec2(0.0f, 12.0f), 3.0f, player_color);
}

AT_REGISTER_AS(Minimap, "Minimap", s) {
    s.field("roads", &Minimap::roads);
    s.field("player", &Minimap::player);
    s.field("follow_camera", &Minimap::follow_camera);
    s.field("arrow", &Minimap::arrow);
    s.field("walk_goals", &Minimap::walk_goals);
    s.field("distance_text", &Minimap::distance_text);
    s.field("radius", &Minimap::radius);
    s.field("off_road", &Minimap::off_road);
    s.field("walkable", &Minimap::walkable);
    s.field("ease_seconds", &Minimap::ease_seconds);
    s.field("ease_jump", &Minimap::ease_jump);
    s.field("rebuild_seconds", &Minimap::rebuild_seconds);
}

AT_REGISTER_AS(MinimapView, "MinimapView", s) {
    s.field("background", &MinimapView::background);
    s.field("road_color", &MinimapView::road_color);
    s.field("route_color", &MinimapView::route_color);
    s.field("goal_color", &MinimapView::goal_color);
    s.field("player_color", &MinimapView::player_color);
}

}  // namespace game
