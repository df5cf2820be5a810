/*
 * Carries a rescue through two trigger contacts. Touching the "Player" tag swaps the waiting
 * animal for the carried one and turns the arrow to the drop-off; touching "pingra" swaps the
 * carried animal for the delivered one, saves progress and stars, pays and stops time.
 */
#include "game/heli/HeliPickup.h"

#include "engine/core/Engine.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/store/StoreSystem.h"
#include "game/fx/ArrowTarget.h"
#include "game/state/AppRun.h"
#include "game/heli/HeliMission.h"
#include "game/state/Earnings.h"
#include "game/state/Keys.h"
#include "game/state/Stars.h"

namespace game {

void HeliPickup::on_trigger_enter(engine::Collider& other) {
    if (other.node().compare_tag("Player")) {
        pick_up();
    } else if (other.node().compare_tag("pingra")) {
        set_down();
    }
}

void HeliPickup::pick_up() {
    groundanimal->set_active(false);
    helianimalanimal->set_active(true);
    targetpodfinal->set_active(true);
    ArrowTarget& arrow = *ArrowTarget::instance_;
    // If no node has the tag, the arrow keeps its earlier target. The shared arrow itself must
    // already exist.
    if (engine::Node* goal = engine::Engine::current().find_with_tag("Empty")) arrow._target = goal;
}

void HeliPickup::set_down() {
    finalgroundanimal->set_active(true);
    helianimalanimal->set_active(false);
    const int level = app_run().heli_level_index;
    auto& store = engine::save_store();
    // The newest open level is the one never finished before.
    const bool first_finish = level >= 0 && level < HeliMission::kLevels && level + 1 == store.get_int(keys::Tank1);
    // With Tank1 at 3, finishing index 2 stores 4, while replaying index 0 changes nothing.
    // first_finish is worked out before this write, as the comparison would fail after it, and the
    // payment below still needs it.
    if (first_finish) store.set_int(keys::Tank1, level + 2);
    // A rescue has no clock to rate: it earns all three stars, the level screen's best.
    if (level >= 0 && level < HeliMission::kLevels) record_stars(kHeliStars, level + 1, kMaxStars);
    pay_for_level(kMaxStars, first_finish);
    success->set_active(true);
    // Time stays stopped behind the success panel until another operation, such as HeliMission's
    // next() or restart(), sets the scale again.
    engine::Time::set_time_scale(0);
}

AT_REGISTER_AS(HeliPickup, "picupstavvik", s) {
    s.field("groundanimal", &HeliPickup::groundanimal);
    s.field("helianimalanimal", &HeliPickup::helianimalanimal);
    s.field("targetpodfinal", &HeliPickup::targetpodfinal);
    s.field("finalgroundanimal", &HeliPickup::finalgroundanimal);
    s.field("success", &HeliPickup::success);
    s.field("fail", &HeliPickup::fail);
}

}  // namespace game
