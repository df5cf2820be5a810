// The pick-up and drop-off trigger: what the helicopter and its load do on entering, and
// the progress rule of Tank1.
#include "HeliFixture.h"

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "game/fx/ArrowTarget.h"
#include "game/state/AppRun.h"
#include "game/heli/HeliPickup.h"
#include "game/state/Keys.h"

#include <gtest/gtest.h>

namespace {

// One trigger with its nodes wired by pointer. The ground animal starts shown, while the carried
// one, the drop-off, the final animal and the success node start hidden, so a check for "shown" on
// those can only pass if the trigger acted.
struct Pickup : test::HeliFixture {
    game::HeliPickup* trigger = nullptr;
    engine::Node *ground = nullptr, *carried = nullptr, *target = nullptr, *final_animal = nullptr, *success = nullptr;
    engine::Node* empty = nullptr;
    engine::Node* old_goal = nullptr;
    game::ArrowTarget* arrow = nullptr;
    engine::BoxCollider* heli = nullptr;
    engine::BoxCollider* load = nullptr;
    engine::BoxCollider* stranger = nullptr;

    // Passing false leaves the drop-off without its child tagged "Empty", and the member empty
    // then stays null.
    explicit Pickup(bool with_empty = true) {
        trigger = &node("Pickup").add<game::HeliPickup>();
        ground = &node("GroundTiger");
        carried = &node("HeliTiger", false);
        target = &node("DropOff", false);
        if (with_empty) {
            empty = &target->add_child(std::make_unique<engine::Node>("Goal"));
            empty->set_tag("Empty");
        }
        final_animal = &node("ZooTiger", false);
        success = &node("Success", false);
        trigger->groundanimal = ground;
        trigger->helianimalanimal = carried;
        trigger->targetpodfinal = target;
        trigger->finalgroundanimal = final_animal;
        trigger->success = success;
        old_goal = &node("AnimalGoal");
        arrow = &node("Arrow").add<game::ArrowTarget>();
        // The arrow starts on a goal of its own, so a test can tell a new target from one that was
        // left alone.
        arrow->_target = old_goal;
        // The three colliders differ in their tags: "Player" picks up, "pingra" sets down, and
        // "Untagged" has to be ignored.
        heli = &collider("Helicopter", "Player");
        load = &collider("Load", "pingra");
        stranger = &collider("Bird", "Untagged");
    }
    engine::BoxCollider& collider(const std::string& name, const std::string& tag) {
        engine::Node& n = node(name);
        n.set_tag(tag);
        return n.add<engine::BoxCollider>();
    }
    // Hands the collider straight to the handler, so no bodies have to overlap and no physics step
    // is needed.
    void enter(engine::BoxCollider& c) { trigger->on_trigger_enter(c); }
    // Call this before the first enter(). Values that a test puts in the store or in app_run() are
    // written before it.
    void start() {
        run();
        frames(1);
    }
};

TEST(HeliPickup, TheHelicopterPicksTheAnimalUpAndTheArrowTurnsToTheDropOff) {
    Pickup f;
    f.start();
    f.enter(*f.heli);
    EXPECT_FALSE(f.ground->active_self());
    EXPECT_TRUE(f.carried->active_self());
    EXPECT_TRUE(f.target->active_self());
    // The arrow goes to the child tagged "Empty", not to the drop-off node that holds it.
    EXPECT_EQ(f.arrow->_target.try_get(), f.empty);
    EXPECT_FALSE(f.success->active_self());
    EXPECT_EQ(engine::Time::time_scale(), 1.0);
}

TEST(HeliPickup, WithNoEmptyNodeTheArrowKeepsItsTarget) {
    Pickup f(false);
    f.start();
    f.enter(*f.heli);
    // The missing child affects only the arrow; the pick-up itself still goes through.
    EXPECT_TRUE(f.carried->active_self());
    EXPECT_EQ(f.arrow->_target.try_get(), f.old_goal);
}

TEST(HeliPickup, ReEnteringAfterThePickUpRepeatsItAndTheGroundAnimalStaysHidden) {
    Pickup f;
    f.start();
    f.enter(*f.heli);
    // Moves the arrow away again, so the last check on it passes only if the second entry sets the
    // target anew.
    f.arrow->_target = f.old_goal;
    f.enter(*f.heli);
    EXPECT_FALSE(f.ground->active_self());
    EXPECT_TRUE(f.carried->active_self());
    EXPECT_EQ(f.arrow->_target.try_get(), f.empty);
    EXPECT_FALSE(f.success->active_self());
}

TEST(HeliPickup, AnyOtherColliderChangesNothing) {
    Pickup f;
    f.start();
    f.enter(*f.stranger);
    EXPECT_TRUE(f.ground->active_self());
    EXPECT_FALSE(f.carried->active_self());
    EXPECT_FALSE(f.target->active_self());
    EXPECT_FALSE(f.success->active_self());
    EXPECT_EQ(f.arrow->_target.try_get(), f.old_goal);
}

// Tank1 goes up by one only when it equals the index plus one and the index is below five. Index 2
// with Tank1 at 3 gives 4; index 1 with Tank1 at 4 stays at 4, since 2 is not 4; index 5 with
// Tank1 at 6 matches but lies past the last level.
TEST(HeliPickup, TheLoadSetsTheAnimalDownShowsSuccessPausesAndOpensOnlyTheNewestLevel) {
    struct Case {
        int index;
        int tank1_before;
        int tank1_after;
    };
    const Case cases[] = {
        {0, 1, 2},  // the first level of a fresh campaign
        {2, 3, 4},  // the newest open level
        {0, 3, 3},  // older levels open nothing
        {1, 3, 3},
        {1, 4, 4},
        {4, 5, 6},  // the last level: all five done
        {5, 6, 6},  // an index past the five levels writes nothing
        {7, 8, 8},
    };
    for (const Case& c : cases) {
        Pickup f;
        f.store().set_int(game::keys::Tank1, c.tank1_before);
        game::app_run().heli_level_index = c.index;
        f.start();
        // The pick-up comes first so that the carried animal is showing; otherwise the check that
        // it is hidden afterwards would prove nothing.
        f.enter(*f.heli);
        f.enter(*f.load);
        EXPECT_EQ(f.store().get_int(game::keys::Tank1), c.tank1_after) << "index " << c.index;
        EXPECT_TRUE(f.final_animal->active_self()) << c.index;
        EXPECT_FALSE(f.carried->active_self()) << c.index;
        EXPECT_TRUE(f.success->active_self()) << c.index;
        EXPECT_EQ(engine::Time::time_scale(), 0.0) << c.index;
    }
}

}  // namespace
