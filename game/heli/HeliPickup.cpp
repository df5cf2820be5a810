/*
 * Turns trigger contacts into the two halves of a delivery, told apart by the tag of the entering
 * collider. Both halves swap animal nodes; the first also redirects the shared arrow, and the
 * second saves progress and stops time. No flag records which half has been done, so the tag alone
 * decides.
 */
#include "game/heli/HeliPickup.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/store/StoreSystem.h"
#include "game/fx/Helpers.h"
#include "game/heli/GlobalScripts.h"
#include "game/heli/HeliMission.h"
#include "game/state/Keys.h"

namespace game {

void picupstavvik::on_trigger_enter(engine::Collider& other) {
    if (other.node().compare_tag("Player")) {
        pick_up();
    } else if (other.node().compare_tag("pingra")) {
        set_down();
    }
}

void picupstavvik::pick_up() {
    groundanimal->set_active(false);
    helianimalanimal->set_active(true);
    targetpodfinal->set_active(true);
    ArrowTarget& arrow = *ArrowTarget::instance_;
    if (engine::Node* goal = engine::Engine::current().find_with_tag("Empty")) arrow._target = goal;
}

void picupstavvik::set_down() {
    finalgroundanimal->set_active(true);
    helianimalanimal->set_active(false);
    success->set_active(true);
    const int level = GlobalScripts::CurrLevelIndex;
    auto& store = engine::save_store();
    // Index 2 with a stored 3 writes 4. Replaying index 0 afterwards changes nothing, as 1 is not
    // 4. The last level, index 4, raises a stored 5 to 6.
    if (level >= 0 && level < playerscripttavvik::kLevels && level + 1 == store.get_int(keys::Tank1))
        store.set_int(keys::Tank1, level + 2);
    // Time stays stopped until a button such as _Next or _restart in the mission script sets the
    // scale back to 1.
    engine::Time::set_time_scale(0);
}

AT_REGISTER(picupstavvik, s) {
    s.field("groundanimal", &picupstavvik::groundanimal);
    s.field("helianimalanimal", &picupstavvik::helianimalanimal);
    s.field("targetpodfinal", &picupstavvik::targetpodfinal);
    s.field("finalgroundanimal", &picupstavvik::finalgroundanimal);
    s.field("success", &picupstavvik::success);
    s.field("fail", &picupstavvik::fail);
}

}  // namespace game
