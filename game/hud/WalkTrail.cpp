/*
 * Shows a row of chevrons that flows along the minimap's walk route in front of the animal the
 * follow camera targets. start clones the template once per chevron and keeps references to the
 * clones; late_update then hides, places and turns those same clones each frame, so none are
 * created during play. Their distances come from the clock and a clone's index alone, so no motion
 * state is stored.
 */
#include "game/hud/WalkTrail.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/FollowCamera.h"
#include "game/hud/Minimap.h"
#include "game/state/Registration.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

void WalkTrail::start() {
    chevron->set_active(false);
    for (int i = 0; i < count; ++i) {
        engine::Node& copy = engine::Engine::current().scene()->add_root(chevron->clone());
        copy.set_name(chevron->name());
        copies_.emplace_back(&copy);
    }
}

int WalkTrail::shown() const {
    return static_cast<int>(std::count_if(copies_.begin(), copies_.end(), [](const auto& c) {
        const engine::Node* n = c.try_get();
        return n && n->active_self();
    }));
}

void WalkTrail::late_update() {
    const Minimap& map = *minimap;
    const engine::FollowCamera* cam = follow_camera.try_get();
    const engine::Node* walked = cam && cam->is_active_and_enabled() ? cam->target.try_get() : nullptr;
    const bool on = walked && map.walking() && map.has_goal() && map.route().points.size() >= 2;
    const float length = on ? map.route().length : 0.0f;
    // The phase runs from 0 up to spacing and wraps, when each chevron drops back to where the one
    // behind it had got to, so the row seems to flow without a jump. With the defaults at 2 s, 3.2
    // mod 2.2 gives 1.0, putting chevrons at 2.5, 4.7 and 6.9 m; a 6 m route shows the first two.
    const float phase = std::fmod(static_cast<float>(engine::Time::time()) * flow, spacing);
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        engine::Node* c = copies_[i].try_get();
        if (!c) continue;
        const float d = first + phase + spacing * static_cast<float>(i);
        // None past the goal: the zone's own outline takes over there.
        if (!on || d > length - 1.0f) {
            if (c->active_self()) c->set_active(false);
            continue;
        }
        const glm::vec2 at = map.lead_point(d);
        // The heading comes from points 0.4 m either side, which smooths the turn at a corner; the
        // clamp keeps the rear sample from falling before the route's start.
        glm::vec2 dir = map.lead_point(d + 0.4f) - map.lead_point(std::max(d - 0.4f, 0.0f));
        if (glm::length(dir) < 1e-4f) dir = {0.0f, 1.0f};
        c->set_position({at.x, walked->position().y + lift, at.y});
        // x goes first in atan2 because the template points along +z: a way along +z gives yaw 0,
        // one along +x a quarter turn.
        c->set_rotation(glm::angleAxis(std::atan2(dir.x, dir.y), glm::vec3(0.0f, 1.0f, 0.0f)));
        if (!c->active_self()) c->set_active(true);
    }
}

AT_REGISTER_AS(WalkTrail, "WalkTrail", s) {
    s.field("minimap", &WalkTrail::minimap);
    s.field("follow_camera", &WalkTrail::follow_camera);
    s.field("chevron", &WalkTrail::chevron);
    s.field("count", &WalkTrail::count);
    s.field("first", &WalkTrail::first);
    s.field("spacing", &WalkTrail::spacing);
    s.field("flow", &WalkTrail::flow);
    s.field("lift", &WalkTrail::lift);
}

}  // namespace game
