// The horse campaign's mission script on a small Gameplay scene: level nodes with spawn points,
// a truck with its script and body, the dialogue bar, the timer, the pointer, the control sets,
// the cameras, the back nodes, the elephants (two riding in the truck), the action buttons and
// the colour buttons. References are set through the registry by their content names.
#include "../GameFixture.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/FollowCamera.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Button.h"
#include "game/fx/ArrowTarget.h"
#include "game/missions/HorseMission.h"
#include "game/hud/DialogueBar.h"
#include "game/hud/Timers.h"
#include "game/missions/MissionTruck.h"
#include "game/missions/WalkingAnimal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Node;

// Builds a small scene around one `HorseMission` for a chosen level, so that the tests below can
// check what the mission switches at start-up, what it changes as time passes and what its
// operations do when called by name. The constructor saves the level, builds and wires the nodes,
// then runs the scene for one frame, so a test receives it with start-up done. After that a test
// reads the node pointers kept here and advances the game through `seconds()` or `frames()`. A
// scene serves one level only, so tests that cover several levels build a new one for each.
struct HorseScene : test::GameFixture {
    game::HorseMission* m = nullptr;
    Node* levels = nullptr;
    Node* truck = nullptr;
    Node* carrier = nullptr;
    engine::Text* bar = nullptr;
    game::MissionCountdown* timer = nullptr;
    game::ArrowTarget* arrow = nullptr;
    Node* goal0 = nullptr;
    Node* goal1 = nullptr;
    Node* animal_controls = nullptr;
    Node* truck_controls = nullptr;
    Node* driving_cam = nullptr;
    engine::FollowCamera* follow = nullptr;
    Node* back = nullptr;
    Node* backk = nullptr;
    Node* farm_elephant = nullptr;
    Node* walking_elephant = nullptr;
    Node* rider1 = nullptr;
    Node* rider2 = nullptr;
    Node* destination = nullptr;
    Node* arrow4 = nullptr;
    Node* arrow5 = nullptr;
    engine::Button* up = nullptr;
    engine::Button* kick = nullptr;
    std::vector<Node*> colours;

    explicit HorseScene(int level) {
        // The save store is the only way the level reaches the mission, so it has to be written
        // before the mission starts; a value set after `run()` would come too late for start-up.
        engine::save_store().set_int("HLevel", level);
        levels = &node("Levels");
        // Level i is child i - 1 and its spawn lies at x = 10 * i, so level 3 is child 2 with its
        // spawn at x = 30. The truck's position therefore tells which spawn was used. All five
        // start inactive, so an active one was switched on by the mission.
        for (int i = 1; i <= 5; ++i) {
            Node& l = levels->add_child(std::make_unique<Node>("Level" + std::to_string(i)));
            l.set_active(false);
            l.add_child(std::make_unique<Node>("Spawn")).set_position({10.0f * i, 0.5f, 0.0f});
        }
        truck = &node("Truck");
        // Without gravity the truck stays exactly on its spawn during the start-up frame, and the
        // tests compare that position for equality.
        truck->add<engine::Rigidbody>().use_gravity = false;
        truck->add<engine::BoxCollider>();
        truck->add<game::MissionTruck>().flow = &mission_flow();
        carrier = &truck->add_child(std::make_unique<Node>("Carrier"));
        carrier->local_position = {0.0f, 0.0f, -10.0f};  // clear of the truck's collider

        Node& bar_node = node("DlgBar");
        bar = &bar_node.add<engine::Text>();
        bar_node.add<game::DialogueBar>().DlgBar_Text = bar;
        Node& clock = node("Timer");
        timer = &clock.add<game::MissionCountdown>();
        timer->TimerText = &clock.add<engine::Text>();
        // 9:07 is no level's countdown, so finding it after start-up shows that the mission left
        // the timer alone.
        timer->Minutes = 9;
        timer->Seconds = 7;
        arrow = &node("Arrow").add<game::ArrowTarget>();
        goal0 = &node("Farm");
        goal1 = &node("City");
        // The panels, cameras and back nodes start in the state the drive levels expect: truck
        // side on, animal side off. Only the walk levels have to flip them.
        animal_controls = &node("AnimalControls", false);
        up = &animal_controls->add_child(std::make_unique<Node>("RearUp")).add<engine::Button>();
        kick = &animal_controls->add_child(std::make_unique<Node>("Kick")).add<engine::Button>();
        truck_controls = &node("TruckControls");
        driving_cam = &node("DrivingCam");
        follow = &node("FollowCam", false).add<engine::FollowCamera>();
        back = &node("Back", false);
        backk = &node("Backk");
        farm_elephant = &elephant(node("FarmElephant"));
        // This node is wired to both `_2ndhorse` and `_2ndlevelhorse`, so a test that finds it
        // acting can't tell which of the two fields it was taken from.
        walking_elephant = &elephant(node("WalkingElephant"));
        // The riders hang under the carrier, inside the truck's hierarchy, so they move with the
        // truck until the mission detaches them. They start inactive, which makes their appearance
        // in a level the mission's doing.
        rider1 = &elephant(carrier->add_child(std::make_unique<Node>("Elephant1")));
        rider2 = &elephant(carrier->add_child(std::make_unique<Node>("Elephant2")));
        rider1->set_active(false);
        rider2->set_active(false);
        destination = &node("Destination", false);
        arrow4 = &node("Arrow4", false);
        arrow5 = &node("Arrow5", false);
        for (int i = 0; i < 2; ++i) colours.push_back(&node("Colours" + std::to_string(i)));

        const engine::ScriptType* type = engine::Registry::find("HorseManager");
        // The script is created through its registered name, and the cast is unchecked:
        // "HorseManager" must stay registered for `HorseMission` or a class derived from it.
        m = static_cast<game::HorseMission*>(&node("HorseMode").add_component(type->instantiate()));
        set("_levels", levels);
        set("_player", truck);
        set("_type", &bar_node.get<game::DialogueBar>());
        set("_time", timer);
        set("_target", arrow);
        set("mission", &mission_flow());
        // Order matters here: level 1 expects the arrow on entry 0, the farm, and level 3 on entry
        // 1, the city.
        type->field("_assighntargets")->set_refs(*m, {goal0, goal1});
        set("_2ndhorse", walking_elephant);
        set("truck", truck);
        set("animalcontrolls", animal_controls);
        set("truckcontrolls", truck_controls);
        set("vehiclecam", driving_cam);
        set("_targethorse", follow);
        set("_1sthorsetruck", rider1);
        set("_2ndhorsetruck", rider2);
        set("destination", destination);
        set("back", back);
        set("_1sthorse", farm_elephant);
        set("_2ndlevelhorse", walking_elephant);
        set("upbtn", &up->node());
        set("kickbtn", &kick->node());
        set("horsearrowlevel4", arrow4);
        set("horsearrowlevel5", arrow5);
        set("backk", backk);
        type->field("_colorbtn")->set_refs(*m, {colours[0], colours[1]});
        // Start-up must come after the last reference is set, since the mission works on these
        // nodes as soon as it starts.
        run();
        frames(1);  // start-up
    }

    // A fatal assertion needs a function returning void, which a constructor is not, hence this
    // helper. On an unknown field name it records the failure and leaves only `set`, so the null
    // field is not used but the constructor carries on with the next reference.
    void set(const char* field, engine::Object* target) {
        const engine::FieldInfo* f = m->script_type()->field(field);
        ASSERT_NE(f, nullptr) << "HorseManager has no field " << field;
        f->set_ref(*m, target);
    }

    // A walkable elephant: a kinematic body, a disabled walking controller, its clips and sound,
    // and a disabled mesh collider on child 0.
    static Node& elephant(Node& n) {
        // Kinematic is the resting state, so `dynamic()` turning true proves that the mission
        // released the body. Gravity stays off so that a released elephant doesn't fall while a
        // test checks that it stands still.
        auto& body = n.add<engine::Rigidbody>();
        body.is_kinematic = true;
        body.use_gravity = false;
        n.add<game::WalkingAnimal>().set_enabled(false);
        auto& clips = n.add<engine::Animation>();
        for (const char* clip : {"Idle", "Walk", "Up", "Kick"}) clips.add_clip({clip, 1.0f, true, {}});
        n.add<engine::AudioSource>();
        // The model has to be the first child added, because `collider_on` looks for the mesh
        // collider on child 0.
        n.add_child(std::make_unique<Node>("Model")).add<engine::MeshCollider>().set_enabled(false);
        return n;
    }
    // Reads the controller's own switch, not whether the node is active; level 5 relies on the two
    // being independent.
    static bool walking(Node& n) { return n.get<game::WalkingAnimal>().enabled(); }
    static bool dynamic(Node& n) { return !n.get<engine::Rigidbody>().is_kinematic; }
    static bool collider_on(Node& n) { return n.child(0).get<engine::MeshCollider>().enabled(); }
    // Frames still run at time scale 0, so `seconds()` can be called during a pause without adding
    // any play time.
    void pause() { engine.set_time_scale(0); }
    void resume() { engine.set_time_scale(1); }
};

TEST(HorseMission, EachLevelShowsItsTextAndItsCountdown) {
    struct Row {
        int level;
        const char* text;
        float minutes, seconds;
    };
    for (const Row& r : {
             Row{1, "Land Lord want his Elephants to transport to city from farm. Go to farm and bring the Elephant.", 2, 20},
             Row{2, "Take Elephant to truck.", 1, 20},
             Row{3, "Drive Truck and take Elephant to the city.", 2, 20},
             Row{4, "Take first Elephant into farm", 2, 20},
             Row{5, "Take second Elephant into farm", 2, 20},
         }) {
        SCOPED_TRACE(r.level);
        HorseScene s(r.level);
        // The countdown is read before the eight seconds below, while it still holds its starting
        // value.
        EXPECT_EQ(s.timer->Minutes, r.minutes);
        EXPECT_EQ(s.timer->Seconds, r.seconds);
        EXPECT_TRUE(s.levels->child(r.level - 1).active_self());
        EXPECT_EQ(s.truck->position(), glm::vec3(10.0f * r.level, 0.5f, 0.0f));
        // Level 1 has the longest text, 95 characters, so typing slower than about 12 characters a
        // second would fail here.
        s.seconds(8);  // the bar types letter by letter
        EXPECT_EQ(s.bar->text, r.text);
    }
}

// The table uses pointers to members because the nodes don't exist until a row's scene is built;
// `s.*r.anim` then picks that scene's own node. In level 2 the truck is held kinematic while its
// script stays on, whereas levels 4 and 5 also switch the script off.
TEST(HorseMission, DriveLevelsKeepTheTruckAndWalkLevelsHandTheElephantOver) {
    struct Row {
        int level;
        bool walk;         // animal panel up, truck panel and driving camera off, follow camera on
        Node* HorseScene::*anim;
        Node* HorseScene::*followed;  // null: the follow camera keeps no target
        bool truck_script;
        bool truck_kinematic;
        Node* HorseScene::*pointed;   // null: the arrow's node is hidden
    };
    for (const Row& r : {
             Row{1, false, &HorseScene::farm_elephant, nullptr, true, false, &HorseScene::goal0},
             Row{2, true, &HorseScene::walking_elephant, &HorseScene::walking_elephant, true, true, nullptr},
             Row{3, false, nullptr, nullptr, true, false, &HorseScene::goal1},
             Row{4, true, &HorseScene::rider1, &HorseScene::rider1, false, true, nullptr},
             Row{5, true, &HorseScene::rider2, &HorseScene::rider2, false, true, nullptr},
         }) {
        SCOPED_TRACE(r.level);
        HorseScene s(r.level);
        EXPECT_EQ(s.animal_controls->active_self(), r.walk);
        EXPECT_EQ(s.truck_controls->active_self(), !r.walk);
        EXPECT_EQ(s.driving_cam->active_self(), !r.walk);
        EXPECT_EQ(s.follow->node().active_self(), r.walk);
        EXPECT_EQ(s.backk->active_self(), !r.walk);
        // The null test has to come first, since applying a null member pointer is undefined
        // behaviour. A null entry means that no animal is expected.
        EXPECT_EQ(s.m->acting_animal.try_get(), r.anim ? s.*r.anim : nullptr);
        EXPECT_EQ(s.follow->target.try_get(), r.followed ? s.*r.followed : nullptr);
        EXPECT_EQ(s.truck->get<game::MissionTruck>().enabled(), r.truck_script);
        EXPECT_EQ(s.truck->get<engine::Rigidbody>().is_kinematic, r.truck_kinematic);
        EXPECT_EQ(s.arrow->node().active_self(), r.pointed != nullptr);
        if (r.pointed) {
            EXPECT_EQ(s.arrow->_target.try_get(), s.*r.pointed);
        }
    }
}

// The elephants in the truck are separate nodes from the ones on foot. In level 2 `rider1` shows
// in the truck while `walking_elephant` is still outside; in level 3 both riders show and neither
// walks.
TEST(HorseMission, TheElephantsInTheTruckPerLevel) {
    {
        HorseScene s(2);  // the first elephant rides already; the goal marker shows
        EXPECT_TRUE(s.rider1->active_self());
        EXPECT_FALSE(s.rider2->active_self());
        EXPECT_TRUE(s.destination->active_self());
        EXPECT_FALSE(HorseScene::walking(*s.walking_elephant));  // walked by the rider controller, not this one
    }
    {
        HorseScene s(3);
        EXPECT_TRUE(s.rider1->active_self());
        EXPECT_TRUE(s.rider2->active_self());
        EXPECT_FALSE(HorseScene::walking(*s.rider1) || HorseScene::walking(*s.rider2));
    }
}

TEST(HorseMission, BackShowsTwoSecondsIntoTheWalkLevelsOnly) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        HorseScene s(level);
        const bool walk_level = level == 2 || level == 4 || level == 5;
        // The two waits bracket the two-second mark at 1.9 s and 2.1 s. The five seconds after
        // them show that the node stays up in walk levels and doesn't turn up late in drive
        // levels.
        s.seconds(1.9);
        EXPECT_FALSE(s.back->active_self());
        s.seconds(0.2);
        EXPECT_EQ(s.back->active_self(), walk_level);
        s.seconds(5);
        EXPECT_EQ(s.back->active_self(), walk_level);
    }
}

TEST(HorseMission, InLevelFourTheFirstElephantStepsOffAndStaysWhenTheTruckMoves) {
    HorseScene s(4);
    EXPECT_TRUE(s.arrow4->active_self());
    EXPECT_FALSE(s.arrow5->active_self());
    // No parent means the elephant has left the truck's hierarchy, while the second one still
    // rides under the carrier.
    EXPECT_EQ(s.rider1->parent(), nullptr);
    EXPECT_EQ(s.rider2->parent(), s.carrier);
    EXPECT_TRUE(HorseScene::collider_on(*s.rider1));
    EXPECT_TRUE(HorseScene::walking(*s.rider1));
    EXPECT_TRUE(HorseScene::dynamic(*s.rider1));
    EXPECT_TRUE(s.rider2->active_self());
    EXPECT_FALSE(HorseScene::walking(*s.rider2));

    // The world position is noted before the truck jumps 50 units. An elephant still attached
    // would move by the same 50, far outside the 0.001 tolerance.
    const glm::vec3 stands = s.rider1->position();
    s.truck->set_position(s.truck->position() + glm::vec3(50, 0, 0));
    s.frames(2);
    EXPECT_NEAR(glm::distance(s.rider1->position(), stands), 0.0f, 1e-3f);
}

TEST(HorseMission, InLevelFiveTheFirstElephantIsGoneButItsControllerComesOnTwoSecondsIn) {
    HorseScene s(5);
    EXPECT_TRUE(s.arrow5->active_self());
    // The first elephant's node stays hidden throughout, yet its controller is switched on between
    // 1.9 s and 2.1 s, so an enabled controller does not imply a visible animal in this level.
    EXPECT_FALSE(s.rider1->active_self());
    EXPECT_FALSE(HorseScene::walking(*s.rider1));
    EXPECT_EQ(s.rider2->parent(), nullptr);
    EXPECT_TRUE(HorseScene::collider_on(*s.rider2));
    EXPECT_TRUE(HorseScene::walking(*s.rider2));
    EXPECT_TRUE(HorseScene::dynamic(*s.rider2));

    s.seconds(1.9);
    EXPECT_FALSE(HorseScene::walking(*s.rider1));
    s.seconds(0.2);
    EXPECT_TRUE(HorseScene::walking(*s.rider1));
    EXPECT_FALSE(s.rider1->active_self());

    // Same check as in level 4, for the second elephant and along the other ground axis.
    const glm::vec3 stands = s.rider2->position();
    s.truck->set_position(s.truck->position() + glm::vec3(0, 0, 40));
    s.frames(2);
    EXPECT_NEAR(glm::distance(s.rider2->position(), stands), 0.0f, 1e-3f);
}

TEST(HorseMission, ColourButtonsAreHiddenInLevelsFourAndFiveOnly) {
    for (int level = 1; level <= 5; ++level) {
        HorseScene s(level);
        for (Node* b : s.colours) EXPECT_EQ(b->active_self(), level < 4) << "level " << level;
    }
}

TEST(HorseMission, RearUpLocksItsButtonForTwoPointSevenSecondsAndKickForOne) {
    HorseScene s(1);
    // The farm elephant is level 1's acting animal, so its clips are the ones that the operations
    // change.
    const auto& clips = s.farm_elephant->get<engine::Animation>();
    ASSERT_TRUE(engine::Registry::call(*s.m, "_upmovehorse"));
    EXPECT_EQ(clips.current_clip(), "Up");
    EXPECT_FALSE(s.up->interactable);
    EXPECT_TRUE(s.kick->interactable);
    // Kicking while the rear-up lock still runs replaces the clip but leaves the other lock alone:
    // each button has its own timer.
    ASSERT_TRUE(engine::Registry::call(*s.m, "_kickhorse"));
    EXPECT_EQ(clips.current_clip(), "Kick");
    EXPECT_FALSE(s.kick->interactable);

    // Both presses happen at the same moment, so the waits add up to 0.95, 1.05, 2.65 and 2.75 s,
    // just before and just after each lock ends.
    s.seconds(0.95);
    EXPECT_FALSE(s.kick->interactable);
    s.seconds(0.1);
    EXPECT_TRUE(s.kick->interactable);  // 1 s after the kick
    EXPECT_FALSE(s.up->interactable);
    s.seconds(1.6);  // 2.65 s
    EXPECT_FALSE(s.up->interactable);
    s.seconds(0.1);
    EXPECT_TRUE(s.up->interactable);

    ASSERT_TRUE(engine::Registry::call(*s.m, "_idle"));
    EXPECT_EQ(clips.current_clip(), "Idle");
}

TEST(HorseMission, APauseHoldsTheButtonLocks) {
    HorseScene s(2);
    ASSERT_TRUE(engine::Registry::call(*s.m, "_upmovehorse"));
    ASSERT_TRUE(engine::Registry::call(*s.m, "_kickhorse"));
    s.seconds(0.5);
    s.pause();
    // Ten seconds is longer than both locks, so a lock that ignored the time scale would have
    // ended by now.
    s.seconds(10);
    EXPECT_FALSE(s.up->interactable);
    EXPECT_FALSE(s.kick->interactable);
    s.resume();
    // Only play time counts: 0.5 s before the pause plus 0.45 s makes 0.95 s, just short of the
    // kick's one second.
    s.seconds(0.45);
    EXPECT_FALSE(s.kick->interactable);
    s.seconds(0.1);  // 1 s of play after the press
    EXPECT_TRUE(s.kick->interactable);
    s.seconds(1.6);
    EXPECT_FALSE(s.up->interactable);
    s.seconds(0.1);  // 2.7 s of play after the press
    EXPECT_TRUE(s.up->interactable);
}

TEST(HorseMission, ActionButtonsDoNothingInTheLevelWithoutAnElephant) {
    HorseScene s(3);
    ASSERT_EQ(s.m->acting_animal.try_get(), nullptr);
    // Clearing the log after start-up makes the error count below cover the three calls alone.
    engine::Log::clear();
    for (const char* op : {"_upmovehorse", "_kickhorse", "_idle"}) ASSERT_TRUE(engine::Registry::call(*s.m, op));
    EXPECT_EQ(engine::Log::error_count(), 0);
    // With no acting animal the press starts no lock either, so both buttons remain usable.
    EXPECT_TRUE(s.up->interactable);
    EXPECT_TRUE(s.kick->interactable);
}

TEST(HorseMission, ALevelWithoutALevelNodeSetsNothingUp) {
    // These are the values just outside 1 to 5; as child indices they would be -1 and 5, neither
    // of which exists.
    for (int level : {0, 6}) {
        SCOPED_TRACE(level);
        HorseScene s(level);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.levels->child(i).active_self());
        EXPECT_EQ(s.timer->Minutes, 9.0f);
        EXPECT_EQ(s.timer->Seconds, 7.0f);
        EXPECT_EQ(s.m->acting_animal.try_get(), nullptr);
        // The truck panel was built active, so this shows it was left as it was.
        EXPECT_TRUE(s.truck_controls->active_self());
    }
}

}  // namespace
