// Who owns the mission state of a Gameplay scene: the flow reads the current mission once, the
// completion points finish that mission whatever the store says later, and the content gives
// every mission script its reference to the flow (and every herd pen its herd mission).
#include "../ContentGame.h"
#include "../GameFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/hud/DialogueBar.h"
#include "game/missions/HerdHud.h"
#include "game/missions/HerdMission.h"
#include "game/missions/LevelStars.h"
#include "game/missions/MissionTruck.h"
#include "game/missions/TruckMission.h"
#include "game/missions/Zones.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using engine::Node;

// Selects the one script that a Completion scene is built around; the tests loop over the three
// values so that each way of finishing a level obeys the same rule.
enum class Point { Truck, Delivery, Completion };

const char* point_name(Point p) {
    switch (p) {
        case Point::Truck: return "truck finish";
        case Point::Delivery: return "detectanimal";
        case Point::Completion: return "levecomletee";
    }
    // Reached only by a value outside the enumerators, so that the function returns a string on
    // every path.
    return "";
}

// One completion point of a sheep level, on a scene whose flow is created after the scripts
// that ask it for the mission.
struct Completion : test::GameFixture {
    Node& panel = node("LevelComplete", false);
    // The constructor sets exactly one of these three pointers, the one its Point asks for. The
    // others stay null, and every later use tests for that first.
    game::MissionTruck* truck = nullptr;
    game::DeliveryZone* delivery = nullptr;
    game::CompletionZone* completion = nullptr;
    Node& walker = node("Walker");
    Node& finish = node("Finish");

    explicit Completion(Point point) {
        // The "animal" tag and the collider sit on a child of Walker, not on Walker itself, so
        // complete() has to hand over the collider of walker.child(0).
        Node& body = walker.add_child(std::make_unique<Node>("Body"));
        body.set_tag("animal");
        body.add<engine::BoxCollider>();
        finish.set_tag("Finish");
        finish.add<engine::BoxCollider>().is_trigger = true;
        Node& zone = node("Zone");
        switch (point) {
            case Point::Truck: {
                Node& t = node("Truck");
                t.add<engine::Rigidbody>().use_gravity = false;
                truck = &t.add<game::MissionTruck>();
                truck->level_complete = &panel;
                break;
            }
            case Point::Delivery:
                delivery = &zone.add<game::DeliveryZone>();
                delivery->level_complete = &panel;
                break;
            case Point::Completion:
                completion = &zone.add<game::CompletionZone>();
                completion->level_complete = &panel;
                break;
        }
        // The script under test already exists when mission_flow() is called here for the first
        // time. Moving this call above the switch would put the flow first and lose the creation
        // order this fixture is meant to cover.
        game::GameplayFlow& flow = mission_flow();
        if (truck) truck->flow = &flow;
        if (delivery) delivery->flow = &flow;
        if (completion) completion->flow = &flow;
    }
    // Calls the trigger handler directly, so no physics step or overlap is needed. A truck is
    // handed the finish zone's collider, while the two zones are handed the animal's.
    void complete() {
        if (truck) truck->on_trigger_enter(finish.get<engine::BoxCollider>());
        if (delivery) delivery->on_trigger_enter(walker.child(0).get<engine::BoxCollider>());
        if (completion) completion->on_trigger_enter(walker.child(0).get<engine::BoxCollider>());
    }
};

TEST(MissionOwner, ACompletionFinishesTheMissionReadWhenTheSceneCameUpWhateverTheStoreSaysLater) {
    for (Point point : {Point::Truck, Point::Delivery, Point::Completion}) {
        SCOPED_TRACE(point_name(point));
        Completion c(point);
        auto& store = engine::save_store();
        // The mission has to be in the store before run() and the first frame, because that is
        // when the flow reads it: sheep campaign, level 2.
        store.set_int("MSheep", 1);
        store.set_int("SLevel", 2);
        c.run();
        c.frames(1);
        // Written while the level runs: neither the campaign nor the level changes for it.
        store.set_int("MSheep", 0);
        store.set_int("MCow", 1);
        store.set_int("SLevel", 4);
        store.set_int("CLevel", 4);
        c.complete();
        EXPECT_TRUE(c.panel.active_self());
        // Level 2 was current at start-up, so finishing it unlocks level 3, although SLevel says 4
        // by now.
        EXPECT_EQ(store.get_int("SUnlockLevels"), 3);
        // The cow campaign was switched on in the store too late to count, so its progress stays
        // at zero.
        EXPECT_EQ(store.get_int("CUnlockLevels"), 0);
        // An ASSERT, because the lines below dereference the optional and must not run when it is
        // empty.
        ASSERT_TRUE(c.mission_flow().level_result().has_value());
        EXPECT_EQ(c.mission_flow().level_result()->level, 2);
        EXPECT_EQ(c.mission_flow().level_result()->mode, game::AnimalMode::Sheep);
    }
}

TEST(MissionOwner, WithoutAFlowAScriptPlaysNoMissionAndACompletionOpensNothing) {
    for (Point point : {Point::Truck, Point::Delivery, Point::Completion}) {
        SCOPED_TRACE(point_name(point));
        Completion c(point);
        // The fixture has already wired the flow, so the reference is taken away again before
        // run(). The flow itself still stands in the scene; the script just has no way to reach
        // it.
        if (c.truck) c.truck->flow = nullptr;
        if (c.delivery) c.delivery->flow = nullptr;
        if (c.completion) c.completion->flow = nullptr;
        engine::save_store().set_int("MSheep", 1);
        engine::save_store().set_int("SLevel", 2);
        c.run();
        c.frames(1);
        c.complete();
        EXPECT_EQ(engine::save_store().get_int("SUnlockLevels"), 0);
        // A missing flow is a state the scripts must tolerate quietly: nothing is unlocked and
        // nothing is logged as an error.
        EXPECT_EQ(engine::Log::error_count(), 0);
    }
}

// Every node of the scene, inactive ones included.
void each_node(Node& n, const std::function<void(Node&)>& f) {
    // Visits a node before its children, and goes by the child list alone without asking whether a
    // node is active.
    f(n);
    for (std::size_t i = 0; i < n.child_count(); ++i) each_node(n.child(i), f);
}

TEST(MissionOwner, TheGameplayContentGivesEveryMissionScriptTheFlowAndEveryPenItsHerdMission) {
    test::ContentGame g;
    g.load("Gameplay");
    // Both owners are kept as addresses, so the checks below ask for this very object; a reference
    // to another flow or herd mission would fail as well.
    const game::GameplayFlow* flow = &g.node("/Gameplay").get<game::GameplayFlow>();
    const game::HerdMission* herd = &g.node("/Modes/HerdMode").get<game::HerdMission>();
    struct Count {
        int scripts = 0;
        int pens = 0;
    } count;
    for (const auto& root : g.engine.scene()->roots()) {
        each_node(*root, [&](Node& n) {
            for (const auto& component : n.components()) {
                const engine::Component* c = component.get();
                const game::GameplayFlow* given = nullptr;
                // Starts true and is cleared only by the last else of the chain, so a component
                // that matches one of the casts is checked even when its flow reference is empty.
                // In that case `given` stays null and the comparison fails.
                bool needs_flow = true;
                if (auto* s = dynamic_cast<const game::MissionTruck*>(c)) given = s->flow.try_get();
                else if (auto* s = dynamic_cast<const game::TruckMission*>(c)) given = s->flow.try_get();
                else if (auto* s = dynamic_cast<const game::DeliveryZone*>(c)) given = s->flow.try_get();
                else if (auto* s = dynamic_cast<const game::CompletionZone*>(c)) given = s->flow.try_get();
                else if (auto* s = dynamic_cast<const game::HerdMission*>(c)) given = s->flow.try_get();
                else if (auto* s = dynamic_cast<const game::HerdHud*>(c)) given = s->flow.try_get();
                else if (auto* s = dynamic_cast<const game::LevelCompleteStars*>(c)) given = s->flow.try_get();
                else needs_flow = false;
                if (needs_flow) {
                    ++count.scripts;
                    EXPECT_EQ(given, flow) << n.path() << " " << c->script_type()->name;
                }
                // Stands apart from the chain above because a pen is checked for its herd mission
                // and not for a flow.
                if (auto* pen = dynamic_cast<const game::HerdPen*>(c)) {
                    ++count.pens;
                    EXPECT_EQ(pen->herd.try_get(), herd) << n.path();
                }
            }
        });
    }
    // Without this the test would pass on a scene where the walk found no mission script at all.
    EXPECT_GT(count.scripts, 0);
    EXPECT_EQ(count.pens, game::kHerdLevels);  // one pen in each herd level
}

}  // namespace
