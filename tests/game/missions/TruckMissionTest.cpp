// The truck-mission base with a campaign of its own, written as a new campaign would be:
// its nodes, a table, its content names. Covers the steps no shipped table uses yet.
#include "../GameFixture.h"
#include "engine/core/Registry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/MissionTruck.h"
#include "game/missions/TruckMission.h"
#include "game/state/Registration.h"

#include <gtest/gtest.h>

namespace test_campaign {

// A campaign whose truck script sits on its own node and whose buttons count their presses.
class ToyMission : public game::TruckMission {
public:
    // Table steps reach these nodes through member pointers such as &ToyMission::second_truck, so
    // the one static table serves whichever mission object runs it.
    game::NodeRef second_truck;
    game::NodeRef late_animal;
    int rear_ups = 0;
    ToyMission() : TruckMission(game::AnimalMode::Horse, true) {}
    void rear_up() override { ++rear_ups; }
    void wake_late_animal() { late_animal->set_active(true); }
    void hide_late_animal() { late_animal->set_active(false); }

protected:
    // Defined below the table: the table takes pointers to this class's members and so needs the
    // class complete, and the body needs the table.
    void run_level(int level) override;
};

using St = game::Steps<ToyMission>;
// One row per level, the first for level 1, with its steps run from left to right. An empty row
// adds no steps, which is why level 3 can serve to test the buttons alone.
const game::LevelTable<ToyMission> kTable = {{
    {St::say("Say only"), St::countdown(1, 20), St::own(&ToyMission::hide_late_animal)},
    {St::script_off(&ToyMission::second_truck), St::kinematic(&ToyMission::second_truck),
     St::schedule("wake", 2), St::countdown(2, -1)},
    {},
    {},
    {},
}};

void ToyMission::run_level(int level) { game::run_level_row(*this, kTable, level); }

// Puts the type in the registry under its content name. The shared call adds the base's fields and
// operations, six of them under the names listed here; "wake" has to match the name that the level
// 2 row schedules.
AT_REGISTER_AS(ToyMission, "ToyMissionForTests", s) {
    game::register_truck_mission(s, {"toyanimal", "toytruck", "toycam", "toyfollow", "_toyup", "_toykick"});
    s.field("second", &ToyMission::second_truck);
    s.op("wake", &ToyMission::wake_late_animal);
}

}  // namespace test_campaign

namespace {

// The mission is built for the horse campaign, so the level is stored under HLevel, and this
// happens before run(). The trucks have gravity off because nothing in this scene would hold them
// up.
struct ToyScene : test::GameFixture {
    test_campaign::ToyMission* m = nullptr;
    engine::Text* bar = nullptr;
    game::MissionCountdown* timer = nullptr;
    engine::Node* second = nullptr;
    engine::Node* late = nullptr;
    explicit ToyScene(int level) {
        engine::save_store().set_int(game::keys::HLevel, level);
        engine::Node& levels = node("Levels");
        for (int i = 0; i < 5; ++i) levels.add_child(std::make_unique<engine::Node>("L")).add_child(std::make_unique<engine::Node>("Spawn"));
        engine::Node& truck = node("Truck");
        truck.add<engine::Rigidbody>().use_gravity = false;
        engine::Node& bar_node = node("Bar");
        bar = &bar_node.add<engine::Text>();
        bar_node.add<game::DialogueBar>().DlgBar_Text = bar;
        engine::Node& clock = node("Clock");
        timer = &clock.add<game::MissionCountdown>();
        timer->TimerText = &clock.add<engine::Text>();
        // A starting value of its own, so a countdown step that leaves the seconds alone can be
        // told from one that writes them.
        timer->Seconds = 7;
        second = &node("SecondTruck");
        second->add<engine::Rigidbody>().use_gravity = false;
        second->add<game::MissionTruck>().flow = &mission_flow();
        late = &node("Late");
        m = &node("Mission").add<test_campaign::ToyMission>();
        m->levels = &levels;
        m->flow = &mission_flow();
        m->truck = &truck;
        m->dialogue = &bar_node.get<game::DialogueBar>();
        m->countdown = timer;
        m->second_truck = second;
        m->late_animal = late;
        run();
        frames(1);
    }
};

TEST(TruckMission, ANewCampaignIsATableItsNodesAndItsContentNames) {
    const engine::ScriptType* type = engine::Registry::find("ToyMissionForTests");
    ASSERT_NE(type, nullptr);
    // The names mix those of the base, those passed in for this campaign, and the campaign's own
    // "second" and "wake".
    for (const char* field : {"_levels", "_player", "_type", "_time", "_target", "_assighntargets", "toyanimal",
                              "toytruck", "toycam", "toyfollow", "back", "backk", "anim", "second"})
        EXPECT_NE(type->field(field), nullptr) << field;
    for (const char* op : {"_textoflevel", "_toyup", "_idle", "_toykick", "waitforback", "wake"})
        EXPECT_NE(type->operation(op), nullptr) << op;
}

TEST(TruckMission, SayAndCountdownAreStepsOfTheirOwnAndACampaignStepRunsInOrder) {
    ToyScene s(1);
    s.seconds(1);
    EXPECT_EQ(s.bar->text, "Say only");
    EXPECT_EQ(s.timer->Minutes, 1.0f);
    EXPECT_EQ(s.timer->Seconds, 20.0f);
    EXPECT_FALSE(s.late->active_self());
}

TEST(TruckMission, StepsReachASecondTruckAndScheduleAnOperationByName) {
    ToyScene s(2);
    EXPECT_FALSE(s.second->get<game::MissionTruck>().enabled());
    EXPECT_TRUE(s.second->get<engine::Rigidbody>().is_kinematic);
    EXPECT_EQ(s.timer->Minutes, 2.0f);
    EXPECT_EQ(s.timer->Seconds, 7.0f);  // minutes only: the scene's seconds stay
    // The node starts active and level 2 does not hide it, so the test does. The two seconds are
    // bracketed: off after 1.9 s, on after 2.1 s.
    s.late->set_active(false);
    s.seconds(1.9);
    EXPECT_FALSE(s.late->active_self());
    s.seconds(0.2);
    EXPECT_TRUE(s.late->active_self());
}

TEST(TruckMission, ACampaignMayOverrideItsActionButtons) {
    ToyScene s(3);
    // Called by its content name, the operation must end in the override of rear_up() and not in
    // the base's version.
    ASSERT_TRUE(engine::Registry::call(*s.m, "_toyup"));
    EXPECT_EQ(s.m->rear_ups, 1);
}

}  // namespace
