// The five truck-campaign mission scripts, each on the same small Gameplay scene: level nodes
// with spawn points, a truck with its script and body, the dialogue bar, the timer, the
// pointer with four goals, control sets, cameras, back nodes and the campaign's own nodes.
// References are set through the registry by field name, so a misnamed field fails here.
#include "../GameFixture.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/FollowCamera.h"
#include "engine/store/StoreSystem.h"
#include "game/fx/ArrowTarget.h"
#include "game/missions/CowMission.h"
#include "game/missions/DeerMission.h"
#include "game/missions/DogMission.h"
#include "game/missions/WalkingAnimal.h"
#include "game/missions/LionMission.h"
#include "game/missions/SheepMission.h"
#include "game/hud/Timers.h"
#include "game/hud/DialogueBar.h"
#include "game/missions/MissionTruck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using engine::Node;

// How a campaign node stands in the scene at load.
enum class Kind {
    World,   // an animal standing in the level (active root)
    Truck,   // an animal riding in the truck (inactive child of the truck)
    Marker,  // a marker or prop (inactive root)
};

// `field` serves three purposes: the script's field to be set, the name of the scene node, and the
// key in MissionScene::props. `kind` decides the node's parent and whether it starts active.
struct Prop {
    const char* field;
    Kind kind;
};

// What differs between the campaigns, as data: one MissionScene and one check_levels serve all
// five. The strings must match the registered names exactly, since type, fields and operations are
// looked up by them.
struct Script {
    const char* type;
    // The save-store key that holds the campaign's level number; the scene writes it before the
    // script starts.
    std::string_view key;
    const char* animal_controls;
    const char* truck_controls;
    const char* driving_cam;
    const char* follow_cam;
    const char* up;    // the rear-up button's operation
    const char* kick;  // the kick button's operation
    // True when the script's start-up puts the engine's time scale back to 1.
    bool resets_time_scale;
    std::vector<Prop> props;
    // Reads the script's acting animal, null when there is none. It is a function pointer because
    // each campaign has a class of its own.
    Node* (*anim)(const engine::Component&);
};

// The cast is unchecked, so the `type` and `anim` of a Script must name the same class; a
// mismatched pair would be undefined behaviour.
template <class S>
Node* anim_of(const engine::Component& c) {
    return static_cast<const S&>(c).acting_animal.try_get();
}

const Script kSheep{"SheepManager", "SLevel", "animalcontrolls", "_playercontrolls", "vehiclecam", "_targetSheep",
                    "_upmoveSheep", "_kickSheep", true,
                    {{"_1stlevelsheep", Kind::World}, {"_2ndlevelsheep", Kind::World}, {"_trucksheep1", Kind::Truck},
                     {"_trucksheep2", Kind::Truck}, {"seconpositiontruck", Kind::Marker},
                     {"sheeparrowlevel4", Kind::Marker}, {"sheeparrowlevel5", Kind::Marker}},
                    &anim_of<game::SheepMission>};
// The cow script uses the same control, camera and button names as the sheep script,
// "_targetSheep" and "_kickSheep" included; only the type, the key and the campaign nodes differ.
const Script kCow{"CowManager", "CLevel", "animalcontrolls", "_playercontrolls", "vehiclecam", "_targetSheep",
                  "_upmoveSheep", "_kickSheep", true,
                  {{"_1stlevelcow", Kind::World}, {"_2ndlevelcow", Kind::World}, {"_truckcow1", Kind::Truck},
                   {"_truckcow2", Kind::Truck}, {"seconpositiontruck", Kind::Marker}, {"arrowlevel4", Kind::Marker},
                   {"arrowlevel5", Kind::Marker}},
                  &anim_of<game::CowMission>};
// Has its own follow camera field, "_targetDeer", but shares the button operations named after the
// sheep.
const Script kDeer{"DeerManager", "DLevel", "animalcontrolls", "_playercontrolls", "vehiclecam", "_targetDeer",
                   "_upmoveSheep", "_kickSheep", true,
                   {{"_1stlevelDeer", Kind::World}, {"_2ndlevelDeer", Kind::World}, {"_truckDeer1", Kind::Truck},
                    {"_truckDeer2", Kind::Truck}, {"seconpositiontruck", Kind::Marker}, {"arrowlevel4", Kind::Marker},
                    {"arrowlevel5", Kind::Marker}},
                   &anim_of<game::DeerMission>};
// The only campaign here with a single animal in the truck. Its second standing animal,
// "leve4dog", is the one used in level 4.
const Script kDog{"DogManager", "DogLevel", "Dogcontrols", "truckcontrolls", "vehicleCamera", "_targetLionCam",
                  "_upmoveLion", "_kickLion", false,
                  {{"firstdog", Kind::World}, {"truckdog", Kind::Truck}, {"truckdesti", Kind::Marker},
                   {"leve4dog", Kind::World}, {"truckdesti2", Kind::Marker}, {"arrowlevel5", Kind::Marker}},
                  &anim_of<game::DogMission>};
// "cage1" is a Marker like any other prop, but prop() also gives it an Animator, because the
// script works the cage door.
const Script kLion{"LionManager", "LLevel", "lioncontrols", "truckcontrolls", "vehicleCamera", "_targetLionCam",
                   "_upmoveLion", "_kickLion", false,
                   {{"cage1", Kind::Marker}, {"firstlion", Kind::World}, {"secondlion", Kind::World},
                    {"trucklion", Kind::Truck}, {"trucklion2", Kind::Truck}, {"arrowlevel3", Kind::Marker}},
                   &anim_of<game::LionMission>};

const Script* const kScripts[] = {&kSheep, &kCow, &kDeer, &kDog, &kLion};

// The clock as the scene has it before any script runs. No level row sets 9 minutes or 7 seconds,
// so finding these values later proves that the script left the clock alone.
constexpr float kSceneMinutes = 9;
constexpr float kSceneSeconds = 7;

// Each level gets its own spot and heading, none of them at the origin: level 2 spawns at (21,
// 0.5, -6) with a yaw of 50 degrees. A truck placed at the wrong level's spawn, or not moved at
// all, is therefore noticed.
glm::vec3 spawn_position(int level) { return {10.0f * level + 1.0f, 0.5f, -3.0f * level}; }
float spawn_yaw(int level) { return 20.0f * level + 10.0f; }

// Builds the whole scene in its constructor, the script last, and starts it; the caller then runs
// the frames. Pointers to the nodes are kept so that a test can look at them without searching.
struct MissionScene : test::GameFixture {
    // Held by reference, so the Script passed in must outlive the scene; the constants above do.
    const Script& s;
    engine::Component* script = nullptr;
    Node* levels = nullptr;
    Node* truck = nullptr;
    engine::Rigidbody* truck_body = nullptr;
    game::MissionTruck* truck_script = nullptr;
    engine::Text* bar_text = nullptr;
    game::MissionCountdown* timer = nullptr;
    game::ArrowTarget* arrow = nullptr;
    std::vector<Node*> goals;
    Node* animal_controls = nullptr;
    Node* truck_controls = nullptr;
    Node* driving_cam = nullptr;
    engine::FollowCamera* follow = nullptr;
    Node* back = nullptr;
    Node* backk = nullptr;
    std::map<std::string, Node*> props;

    // `key` is written to the script's level key (0 leaves it unset); `level_nodes` children of the levels node.
    MissionScene(const Script& script_names, int key, int level_nodes = 5) : s(script_names) {
        if (key != 0) engine::save_store().set_int(s.key, key);
        levels = &node("Levels");
        // Nodes are numbered from 1 but children from 0, so level i is child i - 1. All start
        // inactive, and the spawn point is child 0 of its level.
        for (int i = 1; i <= level_nodes; ++i) {
            Node& level = levels->add_child(std::make_unique<Node>("Level" + std::to_string(i)));
            level.set_active(false);
            Node& spawn = level.add_child(std::make_unique<Node>("Spawn"));
            spawn.set_position(spawn_position(i));
            spawn.set_euler_angles({0, spawn_yaw(i), 0});
        }
        truck = &node("Truck");
        truck_body = &truck->add<engine::Rigidbody>();
        // Without gravity the truck stays where the script puts it, so its position can be
        // compared with the spawn point.
        truck_body->use_gravity = false;
        truck->add<engine::BoxCollider>();
        truck_script = &truck->add<game::MissionTruck>();
        truck_script->flow = &mission_flow();

        Node& bar = node("DlgBar");
        bar_text = &bar.add<engine::Text>();
        auto& typing = bar.add<game::DialogueBar>();
        typing.DlgBar_Text = bar_text;

        Node& clock = node("Timer");
        timer = &clock.add<game::MissionCountdown>();
        timer->TimerText = &clock.add<engine::Text>();
        timer->Minutes = kSceneMinutes;
        timer->Seconds = kSceneSeconds;

        arrow = &node("Arrow").add<game::ArrowTarget>();
        // The order matters: a row's `point` is an index into this list, and the script receives
        // the goals in the same order.
        for (int i = 0; i < 4; ++i) goals.push_back(&node("Goal" + std::to_string(i)));
        // The scene starts set up for driving: animal controls and follow camera off, truck
        // controls and driving camera on. A walking level has to switch all four.
        animal_controls = &node("AnimalControls", false);
        truck_controls = &node("TruckControls");
        driving_cam = &node("DrivingCam");
        follow = &node("FollowCam", false).add<engine::FollowCamera>();
        // The two start in opposite states, so a change to either can be seen: `back` must be
        // shown after a delay, `backk` must be hidden.
        back = &node("Back", false);
        backk = &node("Backk");

        // Has to follow the truck's creation, because props of Kind::Truck are added as its
        // children.
        for (const Prop& p : s.props) props[p.field] = &prop(p);

        const engine::ScriptType* type = engine::Registry::find(s.type);
        // The component is made from its registered type name, so this fixture needs no knowledge
        // of the concrete class.
        script = &node("Mission").add_component(type->instantiate());
        set("_levels", levels);
        set("_player", truck);
        set("_type", &typing);
        set("_time", timer);
        set("_target", arrow);
        // A list field takes its references in one call, so it does not go through set(), which
        // assigns a single object.
        type->field("_assighntargets")->set_refs(*script, {goals.begin(), goals.end()});
        set(s.animal_controls, animal_controls);
        set(s.truck_controls, truck_controls);
        set(s.driving_cam, driving_cam);
        set(s.follow_cam, follow);
        set("back", back);
        set("backk", backk);
        set("mission", &mission_flow());
        // The map's keys are the field names themselves, so each campaign node lands in the field
        // it is named after.
        for (const auto& [field, n] : props) set(field.c_str(), n);
        // Comes last, since the script reads its references when it starts up in the first frames.
        run();
    }

    // Looks the field up by name and fails the test when it is missing. The ASSERT leaves only
    // this helper, not the constructor, so the scene is still built and every misnamed field is
    // reported.
    void set(const char* field, engine::Object* target) {
        const engine::FieldInfo* f = script->script_type()->field(field);
        ASSERT_NE(f, nullptr) << s.type << " has no field " << field;
        f->set_ref(*script, target);
    }

    // Every campaign node is built as a walkable animal: a kinematic body, a disabled walking
    // controller, clips, a sound source, and disabled mesh colliders on child 0, on child 0 of
    // child 0 and on child 1 (the places the campaigns' truck animals keep theirs).
    Node& prop(const Prop& p) {
        // A truck animal hangs under the truck and moves with it until it is detached; every other
        // prop is a root node.
        Node& n = p.kind == Kind::Truck ? truck->add_child(std::make_unique<Node>(p.field)) : node(p.field);
        n.set_active(p.kind == Kind::World);
        n.local_position = {3.0f, 1.0f, -2.0f};
        auto& body = n.add<engine::Rigidbody>();
        // Kinematic from the start, so a body found non-kinematic later was released by the
        // script.
        body.is_kinematic = true;
        body.use_gravity = false;
        n.add<game::WalkingAnimal>().set_enabled(false);
        auto& clips = n.add<engine::Animation>();
        // The clip names are those the action buttons are expected to play; the button test
        // compares current_clip() with them.
        for (const char* clip : {"Idle", "Walk", "Up", "Kick"}) clips.add_clip({clip, 1.0f, true, {}});
        n.add<engine::AudioSource>();
        Node& body_part = n.add_child(std::make_unique<Node>("Body"));
        // The colliders lie at the child paths {0}, {0, 0} and {1}, and all start disabled. Since
        // every prop has all three, a script that enables the wrong one is caught.
        body_part.add<engine::MeshCollider>().set_enabled(false);
        body_part.add_child(std::make_unique<Node>("Hull")).add<engine::MeshCollider>().set_enabled(false);
        n.add_child(std::make_unique<Node>("Shell")).add<engine::MeshCollider>().set_enabled(false);
        // Compared as a string_view because the field is a char pointer, and == on two pointers
        // would compare addresses. The door parameter starts false, meaning closed.
        if (std::string_view(p.field) == "cage1") {
            auto& door = n.add<engine::Animator>();
            door.parameters = {{"doorOpen", false, false}};
        }
        return n;
    }

    Node* anim() const { return s.anim(*script); }
    // Uses at(), so a field name that is not among the campaign's props throws instead of quietly
    // adding a null entry.
    bool walking(const char* field) { return props.at(field)->get<game::WalkingAnimal>().enabled(); }
    // Follows child indices down from `n`: {0, 0} leads to Body and then Hull, {1} to Shell.
    bool collider_on(Node& n, std::vector<int> path) {
        Node* c = &n;
        for (int i : path) c = &c->child(i);
        return c->get<engine::MeshCollider>().enabled();
    }
};

// Negative, as is kHidden, so that neither can be taken for an index into the goals.
constexpr int kUntouched = -1;  // the pointer keeps its scene state
constexpr int kHidden = -2;     // the pointer's node is deactivated
// Must stay equal to kSceneSeconds: a row with kKept is checked by the same comparison as the
// others, so it passes only if the scene's value is still there.
constexpr int kKept = 7;        // the timer keeps the scene's seconds

// One row states the whole expected scene after start-up, and check_levels also checks that what a
// row leaves out did not happen. Unused names are "" and never null, because they are dereferenced
// and turned into string views.
struct Level {
    int level;
    const char* text;
    int minutes, seconds;
    int point;   // goal index, kUntouched or kHidden
    bool walk;   // the animal has control: animal set on, truck set and driving camera off, follow camera on
    const char* follow;  // the follow camera's target, "" = none
    const char* anim;    // "" = unset
    std::vector<const char*> activated;
    std::vector<const char*> walked;  // walking controller enabled
    // The truck animal that leaves the truck, or "". An animal that already stands in the level
    // may walk without being released, as in sheep level 2, so it is listed under `walked` only.
    const char* released;             // detached, mesh collider on, walked, dynamic
    // A child path as taken by collider_on(); it stays empty when nothing is released.
    std::vector<int> collider;        // where the released animal's mesh collider is
    const char* dynamic;              // the campaign node whose body becomes non-kinematic
    bool truck_script;                // still enabled
    bool truck_kinematic;
    double back;  // seconds until `back` shows; 0 = never
    bool backk;   // still active
};

// Runs each row on a fresh scene, in time order: the state right after the first frame, then the
// delayed `back` node, then the finished text, and last the released animal. The later parts
// advance the clock, so the start-up checks must stay ahead of them.
void check_levels(const Script& s, const std::vector<Level>& rows) {
    for (const Level& row : rows) {
        SCOPED_TRACE(std::string(s.type) + " level " + std::to_string(row.level));
        MissionScene m(s, row.level);
        m.frames(1);  // start-up

        // Exactly one level node may be active, so the other four are checked too.
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(m.levels->child(i - 1).active_self(), i == row.level);
        EXPECT_NEAR(glm::distance(m.truck->position(), spawn_position(row.level)), 0.0f, 1e-4f);
        EXPECT_NEAR(m.truck->euler_angles().y, spawn_yaw(row.level), 1e-2f);

        // Compared exactly, so after the first frame the clock must still show the full time the
        // script wrote.
        EXPECT_EQ(m.timer->Minutes, static_cast<float>(row.minutes));
        EXPECT_EQ(m.timer->Seconds, static_cast<float>(row.seconds));

        if (row.point == kHidden) {
            EXPECT_FALSE(m.arrow->node().active_self());
        } else {
            EXPECT_TRUE(m.arrow->node().active_self());
            // The scene gives the pointer no target, so one that the script leaves untouched must
            // still have null here.
            EXPECT_EQ(m.arrow->_target.try_get(), row.point == kUntouched ? nullptr : m.goals[row.point]);
        }

        // The animal controls and follow camera must be on together, and the truck controls and
        // driving camera must be the reverse of them.
        EXPECT_EQ(m.animal_controls->active_self(), row.walk);
        EXPECT_EQ(m.truck_controls->active_self(), !row.walk);
        EXPECT_EQ(m.driving_cam->active_self(), !row.walk);
        EXPECT_EQ(m.follow->node().active_self(), row.walk);
        // Checked apart from the camera's active state, because a target can be set while the
        // camera stays off, as in cow level 5. An empty name stands for no target.
        EXPECT_EQ(m.follow->target.try_get(), *row.follow ? m.props.at(row.follow) : nullptr);
        EXPECT_EQ(m.anim(), *row.anim ? m.props.at(row.anim) : nullptr);

        for (const Prop& p : s.props) {
            SCOPED_TRACE(p.field);
            Node& n = *m.props.at(p.field);
            // Compares the text of the names, because equal string literals need not share an
            // address.
            const auto listed = [&](const std::vector<const char*>& v) {
                return std::find_if(v.begin(), v.end(), [&](const char* f) { return std::string_view(f) == p.field; }) !=
                       v.end();
            };
            // Props standing in the level must stay active in every level; the others may be
            // active only when the row lists them.
            EXPECT_EQ(n.active_self(), p.kind == Kind::World || listed(row.activated));
            EXPECT_EQ(m.walking(p.field), listed(row.walked));
            // At most one body per level turns dynamic. With "" in the row no field matches, so
            // all of them must still be kinematic.
            EXPECT_EQ(n.get<engine::Rigidbody>().is_kinematic, std::string_view(row.dynamic) != p.field);
            const bool released = std::string_view(row.released) == p.field;
            if (p.kind == Kind::Truck) {
                // Only truck animals have a parent to lose: the released one must have become a
                // root, the others must still ride.
                EXPECT_EQ(n.parent(), released ? nullptr : m.truck);
            }
            // All three places are tested on every prop, so a collider enabled on the wrong child
            // or on the wrong animal fails as well.
            for (const std::vector<int>& path : {std::vector<int>{0}, {0, 0}, {1}})
                EXPECT_EQ(m.collider_on(n, path), released && path == row.collider);
        }

        EXPECT_EQ(m.truck_script->enabled(), row.truck_script);
        EXPECT_EQ(m.truck_body->is_kinematic, row.truck_kinematic);
        EXPECT_EQ(m.backk->active_self(), row.backk);

        // Checks both sides of the delay, counted at 60 frames a second. For 2 s, (2 - 0.1) * 60
        // gives about 114 frames with `back` still hidden; 12 more frames, 0.2 s, carry the scene
        // past the mark.
        if (row.back > 0) {
            m.frames(static_cast<int>((row.back - 0.1) * 60));
            EXPECT_FALSE(m.back->active_self()) << "shortly before " << row.back << " s";
            m.frames(12);
            EXPECT_TRUE(m.back->active_self()) << "shortly after " << row.back << " s";
        }
        // Gives the dialogue bar time to show its whole sentence, and gives a `back` that should
        // never appear the chance to do so wrongly.
        m.seconds(3);
        EXPECT_FALSE(row.back == 0 && m.back->active_self());
        EXPECT_EQ(m.bar_text->text, row.text);

        // A released animal stays where it stands when the truck drives on.
        if (*row.released) {
            // If the animal were still attached, it would be carried 50 units along x with the
            // truck. Its position is read after the waiting above, so only the truck's move is
            // measured.
            Node& released = *m.props.at(row.released);
            const glm::vec3 stands = released.position();
            m.truck->set_position(m.truck->position() + glm::vec3(50, 0, 0));
            m.frames(2);
            EXPECT_NEAR(glm::distance(released.position(), stands), 0.0f, 1e-3f);
        }
    }
}

// In levels 4 and 5 the animal leaves the truck with the mesh collider of its child 1 switched on.
// Level 3 disables the truck script but keeps the truck's body dynamic, so those two columns are
// not tied together.
TEST(MissionScripts, SheepLevels) {
    check_levels(
        kSheep,
        {{1, "A landLord purcahse some sheeps from Animal Market. Go to Animal Market to bring them.", 2, 30, 0, false,
          "", "_1stlevelsheep", {}, {}, "", {}, "", true, false, 0, true},
         {2, "Take Sheep to truck.", 1, 30, kHidden, true, "_2ndlevelsheep", "_2ndlevelsheep",
          {"seconpositiontruck", "_trucksheep1"}, {"_2ndlevelsheep"}, "", {}, "", false, true, 2, false},
         {3, "Take these Sheeps to LandLord Farm.", 2, 30, 1, false, "", "", {"_trucksheep1", "_trucksheep2"}, {}, "",
          {}, "", false, false, 0, true},
         {4, "Take first Sheep into farm.", 2, 30, kHidden, true, "_trucksheep1", "_trucksheep1",
          {"sheeparrowlevel4", "_trucksheep1", "_trucksheep2"}, {"_trucksheep1"}, "_trucksheep1", {1}, "_trucksheep1",
          false, true, 2, false},
         {5, "Take Second Sheep into farm.", 1, 30, kHidden, true, "_trucksheep2", "_trucksheep2",
          {"sheeparrowlevel5", "_trucksheep2"}, {"_trucksheep2"}, "_trucksheep2", {1}, "_trucksheep2", false, true, 2,
          false}});
}

// Level 4 finds the animal's mesh collider one step deeper than the sheep campaign does, at child
// 0 of child 0.
TEST(MissionScripts, CowLevels) {
    check_levels(
        kCow,
        {{1, "A LandLord purchase cow and buffalo from Animal Market. Go to Animal Market to bring them.", 2, 30, 0,
          false, "", "_1stlevelcow", {}, {}, "", {}, "", true, false, 0, true},
         {2, "Take Buffalo in to the truck", 1, 30, kHidden, true, "_2ndlevelcow", "_2ndlevelcow",
          {"seconpositiontruck", "_truckcow1"}, {"_2ndlevelcow"}, "", {}, "", false, true, 2, false},
         {3, "Take them to city farm of landlord", 2, 30, 1, false, "", "", {"_truckcow1", "_truckcow2"}, {}, "", {}, "",
          false, false, 0, true},
         {4, "Take Cow into Farm", 2, 30, kHidden, true, "_truckcow1", "_truckcow1",
          {"arrowlevel4", "_truckcow1", "_truckcow2"}, {"_truckcow1"}, "_truckcow1", {0, 0}, "_truckcow1", false, true,
          2, false},
         // The buffalo is followed but the follow camera stays off: the truck drives on first.
         {5, "Drive Truck to next farm ahead to you and take buffalo in farm", 2, 30, 2, false, "_truckcow2",
          "_truckcow2", {"arrowlevel5", "_truckcow2"}, {}, "", {}, "", true, false, 0, true}});
}

// The released animals use the mesh collider on child 0. The texts are compared character by
// character, so the spaces around the first one belong to the expected value.
TEST(MissionScripts, DeerLevels) {
    check_levels(
        kDeer,
        {{1, " Owner want add more animals in zoo collection...Go to jungle and take Giraffe ", 2, 30, 0, false, "",
          "_1stlevelDeer", {}, {}, "", {}, "", true, false, 0, true},
         {2, "Take Giraffe to truck", 1, 30, kHidden, true, "_2ndlevelDeer", "_2ndlevelDeer",
          {"seconpositiontruck", "_truckDeer1"}, {"_2ndlevelDeer"}, "", {}, "", false, true, 2, false},
         {3, "Take them to Zoo Safely..", 2, 30, 1, false, "", "", {"_truckDeer1", "_truckDeer2"}, {}, "", {}, "", false,
          false, 0, true},
         {4, "Load first Giraffe in the truck", 2, 30, kHidden, true, "_truckDeer1", "_truckDeer1",
          {"arrowlevel4", "_truckDeer1", "_truckDeer2"}, {"_truckDeer1"}, "_truckDeer1", {0}, "_truckDeer1", false, true,
          2, false},
         {5, "Load Second Deer in the truck", 2, 30, kHidden, true, "_truckDeer2", "_truckDeer2",
          {"arrowlevel5", "_truckDeer2"}, {"_truckDeer2"}, "_truckDeer2", {0}, "_truckDeer2", false, true, 2, false}});
}

// The pointer is left alone in levels 2 and 4 and hidden only in level 5, although the animal
// walks in all three. Seconds given as kKept must still be the scene's 7.
TEST(MissionScripts, DogLevels) {
    // Only level 1 writes the seconds; `back` comes after 1 second.
    check_levels(
        kDog,
        {{1, "Farmer bought a Camel from his friend. Go to friend house to pick the camel.", 1, 20, 0, false, "",
          "firstdog", {}, {}, "", {}, "", true, false, 0, true},
         {2, "Load camel to Truck.", 2, kKept, kUntouched, true, "firstdog", "firstdog", {"truckdesti"}, {"firstdog"},
          "", {}, "", false, true, 1, false},
         {3, "Load camel to hospital for checkup.", 2, kKept, 1, false, "", "truckdog", {"truckdog"}, {}, "", {}, "",
          true, false, 0, true},
         {4, "Load Camel  to truck and move to the farm.", 2, kKept, kUntouched, true, "leve4dog", "leve4dog",
          {"truckdesti2"}, {"leve4dog"}, "", {}, "", false, true, 1, false},
         {5, "Take camel to the dairy farm for protection of farm.", 1, kKept, kHidden, true, "truckdog", "truckdog",
          {"arrowlevel5", "truckdog"}, {"truckdog"}, "truckdog", {0}, "truckdog", false, true, 1, false}});
}

// Level 3 is the one row with a dynamic body and no released animal. Level 5 hides `backk` without
// ever showing `back`, and disables the truck script while the truck controls stay on.
TEST(MissionScripts, LionLevels) {
    // The cage is activated in every level; the lion of level 3 walks off without being detached.
    check_levels(
        kLion,
        {{1, "Zoo Owner want new lion for Zoo. Go to Jungle to bring a lion!", 3, 50, 0, false, "", "firstlion",
          {"cage1"}, {}, "", {}, "", true, false, 0, true},
         {2, "Take Lion to Zoo for people entertainment.", 2, 30, 1, false, "", "", {"cage1", "trucklion"}, {}, "", {},
          "", true, false, 0, true},
         {3, "Take Lion to his Zoo cage", 2, kKept, kHidden, true, "trucklion", "trucklion",
          {"cage1", "arrowlevel3", "trucklion"}, {"trucklion"}, "", {}, "trucklion", false, true, 2, false},
         {4, "Lion is not in good condition. GO to Zoo and take them to hospital.", 2, 30, 2, false, "", "secondlion",
          {"cage1"}, {}, "", {}, "", true, false, 0, true},
         {5, "Take Lion to veterinary Hospital for check up.", 2, 30, 3, false, "", "trucklion2",
          {"cage1", "trucklion2"}, {}, "", {}, "", false, false, 0, false}});
}

// Covers what the level table has no column for: the cage's Animator and its door parameter. Only
// level 3, where the lion walks to the cage, opens the door; levels 2 and 5 switch the Animator
// off.
TEST(MissionScripts, LionCageDoorPerLevel) {
    struct Case {
        int level;
        bool animator_enabled;
        bool door_open;
    };
    for (const Case& c : {Case{1, true, false}, Case{2, false, false}, Case{3, true, true}, Case{4, true, false},
                          Case{5, false, false}}) {
        MissionScene m(kLion, c.level);
        m.frames(1);
        const auto& door = m.props.at("cage1")->get<engine::Animator>();
        EXPECT_EQ(door.enabled(), c.animator_enabled) << "level " << c.level;
        EXPECT_EQ(door.get_bool("doorOpen"), c.door_open) << "level " << c.level;
    }
}

TEST(MissionScripts, OnlySheepCowAndDeerResetTheTimeScale) {
    for (const Script* s : kScripts) {
        MissionScene m(*s, 1);
        // Set after the scene is built but before its first frame, so the script's start-up runs
        // afterwards and either puts it back to 1 or leaves the 0.5.
        m.engine.set_time_scale(0.5);
        m.frames(1);
        EXPECT_EQ(m.engine.time_scale(), s->resets_time_scale ? 1.0 : 0.5) << s->type;
    }
}

TEST(MissionScripts, AKeyWithoutALevelNodeStopsTheSetUpBeforeAnythingIsShown) {
    for (const Script* s : kScripts) {
        // With key 0 the scene writes nothing to the store, so this is the case of a player
        // without a saved level.
        for (int key : {0, 6}) {  // missing, and past the five level nodes
            SCOPED_TRACE(std::string(s->type) + " key " + std::to_string(key));
            MissionScene m(*s, key);
            m.frames(1);
            for (int i = 0; i < 5; ++i) EXPECT_FALSE(m.levels->child(i).active_self());
            // The truck was created at the origin and no spawn point lies there, so an exact zero
            // means it was never placed.
            EXPECT_EQ(m.truck->position(), glm::vec3(0.0f));
            // Waits before looking at the bar and the clock, so that a text or a time written late
            // would be caught too.
            m.seconds(3);
            EXPECT_EQ(m.bar_text->text, "");
            EXPECT_EQ(m.timer->Minutes, kSceneMinutes);
            EXPECT_EQ(m.timer->Seconds, kSceneSeconds);
            EXPECT_EQ(m.anim(), nullptr);
            for (const Prop& p : s->props) EXPECT_EQ(m.props.at(p.field)->active_self(), p.kind == Kind::World);
            EXPECT_TRUE(m.truck_controls->active_self());
        }
    }
}

TEST(MissionScripts, ASavedLevelOutsideTheLevelNodesStopsTheSetUpWithOneWarningAtMost) {
    for (const Script* s : kScripts) {
        // The two extremes of int would expose arithmetic on the key, such as subtracting 1 for a
        // child index, that is done before the range check.
        for (int key : {std::numeric_limits<int>::min(), -1, 0, 6, 99, std::numeric_limits<int>::max()}) {
            SCOPED_TRACE(std::string(s->type) + " key " + std::to_string(key));
            // Emptied before the scene is built, so the lines counted below belong to this script
            // and key alone.
            engine::Log::clear();
            MissionScene m(*s, key);
            m.frames(1);
            // Runs many frames, so a warning repeated every frame would exceed the limit of one.
            m.seconds(3);
            for (int i = 0; i < 5; ++i) EXPECT_FALSE(m.levels->child(i).active_self());
            EXPECT_EQ(m.truck->position(), glm::vec3(0.0f));
            EXPECT_EQ(m.bar_text->text, "");
            EXPECT_EQ(m.timer->Minutes, kSceneMinutes);
            EXPECT_EQ(m.anim(), nullptr);
            EXPECT_EQ(engine::Log::error_count(), 0);
            const auto& lines = engine::Log::lines();
            // None is accepted as well as one: the test limits the noise and does not demand a
            // message.
            EXPECT_LE(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("no level node") != std::string::npos; }),
                      1);
        }
    }
}

TEST(MissionScripts, AKeyWithALevelNodeOutsideOneToFivePlacesTheTruckOnly) {
    for (const Script* s : kScripts) {
        SCOPED_TRACE(s->type);
        // Six level nodes and key 6: the level exists, so its node is shown and the truck goes to
        // (61, 0.5, -18), but no campaign step belongs to it. The number of nodes decides about
        // the placing, not a fixed five.
        MissionScene m(*s, 6, 6);
        m.frames(1);
        EXPECT_TRUE(m.levels->child(5).active_self());
        EXPECT_NEAR(glm::distance(m.truck->position(), spawn_position(6)), 0.0f, 1e-4f);
        m.seconds(3);
        EXPECT_EQ(m.bar_text->text, "");
        EXPECT_EQ(m.timer->Minutes, kSceneMinutes);
        EXPECT_EQ(m.timer->Seconds, kSceneSeconds);
        EXPECT_EQ(m.arrow->_target.try_get(), nullptr);
        EXPECT_EQ(m.anim(), nullptr);
        EXPECT_FALSE(m.back->active_self());
        // Shows that no step of a known level ran, since many of those switch the truck script
        // off.
        EXPECT_TRUE(m.truck_script->enabled());
        // The lion script opens the cage before it reads the key.
        for (const Prop& p : s->props)
            EXPECT_EQ(m.props.at(p.field)->active_self(),
                      p.kind == Kind::World || std::string_view(p.field) == "cage1");
    }
}

TEST(MissionScripts, ActionButtonsDriveTheAnimalInAnimAndDoNothingWhileItIsUnset) {
    for (const Script* s : kScripts) {
        SCOPED_TRACE(s->type);
        // Level 1 sets an acting animal in all five campaigns, so the buttons have something to
        // move.
        MissionScene m(*s, 1);
        m.frames(1);
        const auto& clips = m.anim()->get<engine::Animation>();
        ASSERT_TRUE(engine::Registry::call(*m.script, s->kick));
        EXPECT_EQ(clips.current_clip(), "Kick");
        // Idle is played between the two moves, so each of the three calls has to change the
        // current clip to pass.
        ASSERT_TRUE(engine::Registry::call(*m.script, "_idle"));
        EXPECT_EQ(clips.current_clip(), "Idle");
        ASSERT_TRUE(engine::Registry::call(*m.script, s->up));
        EXPECT_EQ(clips.current_clip(), "Up");
    }
    // These are levels whose rows leave the acting animal unset. The dog campaign is absent
    // because every one of its levels sets one.
    for (auto [s, level] : {std::pair{&kSheep, 3}, {&kCow, 3}, {&kDeer, 3}, {&kLion, 2}}) {
        SCOPED_TRACE(s->type);
        MissionScene m(*s, level);
        m.frames(1);
        ASSERT_EQ(m.anim(), nullptr);
        // Cleared after start-up, so that only errors raised by the button calls are counted.
        engine::Log::clear();
        for (const char* op : {s->up, "_idle", s->kick}) ASSERT_TRUE(engine::Registry::call(*m.script, op));
        EXPECT_EQ(engine::Log::error_count(), 0);
    }
}

}  // namespace
