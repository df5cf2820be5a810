/*
 * Checks the mode selection screen: choosing a mode writes flags in the save store, and
 * active_mode() and herd_mode_chosen() read the choice back. ModeList builds the screen with its
 * six panels, wires CampaignList and starts it; tests then call operations directly or by
 * registered name. The arrays of operation names, panels and expected flags share one index with
 * game::kModes, so their order must stay the same. Scene changes are requested by an operation and
 * carried out on a later frame.
 */
#include "FrontendFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/store/StoreSystem.h"
#include "game/state/AppRun.h"
#include "game/frontend/CampaignList.h"
#include "game/frontend/VehiclePanelSwitch.h"
#include "game/frontend/VehicleModeScreen.h"
#include "game/frontend/CampaignButton.h"
#include "game/state/AnimalMode.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using game::AnimalMode;

struct ModeList : test::FrontendFixture {
    game::CampaignList* modes = nullptr;
    std::array<engine::Node*, 6> panels{};
    engine::Node* list = nullptr;
    engine::Node* heli_loading = nullptr;
    ModeList() {
        modes = &node("ModeSelection").add<game::CampaignList>();
        list = &node("ModeScrol");
        const char* names[] = {"HorsePanel", "LionPanel", "SheepPanel", "CowPanel", "DeerPanel", "DogPanel"};
        for (int i = 0; i < 6; ++i) panels[static_cast<std::size_t>(i)] = &node(names[i], false);
        heli_loading = &node("HeliLoading", false);
        node("Screen").add<game::VehicleModeScreen>();
        modes->hor = panels[0];
        modes->li = panels[1];
        modes->she = panels[2];
        modes->cow = panels[3];
        modes->deer = panels[4];
        modes->dog = panels[5];
        modes->ModeScrol = list;
        modes->loadingpanel = heli_loading;
        run();
        frames(1);
        engine::Log::clear();
    }
    std::array<int, 6> flags() const {
        std::array<int, 6> out{};
        for (std::size_t i = 0; i < 6; ++i) out[i] = engine::save_store().get_int(game::kModes[i].flag);
        return out;
    }
};

// All 36 ordered pairs run on one scene, so leftovers from earlier pairs would show as well. For
// example, _horsemood then _sheepemood must give {0, 0, 1, 0, 0, 0}. When both are the same
// operation the flag has to stay 1, so choosing sets the flag and does not toggle it.
TEST(ModeSelection, EachModeOperationLeavesExactlyItsOwnFlagSet) {
    const char* ops[] = {"_horsemood", "_lionemood", "_sheepemood", "_cowmood", "_Deermood", "_Dogmood"};
    ModeList m;
    for (std::size_t chosen = 0; chosen < 6; ++chosen)
        for (std::size_t before = 0; before < 6; ++before) {
            ASSERT_TRUE(engine::Registry::call(*m.modes, ops[before]));
            ASSERT_TRUE(engine::Registry::call(*m.modes, ops[chosen]));
            std::array<int, 6> want{};
            want[chosen] = 1;
            EXPECT_EQ(m.flags(), want) << ops[chosen] << " after " << ops[before];
            EXPECT_EQ(game::active_mode(), game::kModes[chosen].mode);
        }
}

// MHerd lies outside the six mode flags, so each side has to clear the other: if a campaign left
// MHerd at 1, both kinds of mode would count as chosen. With the herd chosen, active_mode() is
// empty.
TEST(ModeSelection, TheHerdEntryClearsTheCampaignFlagsAndEveryCampaignClearsTheHerdFlag) {
    const char* ops[] = {"_horsemood", "_lionemood", "_sheepemood", "_cowmood", "_Deermood", "_Dogmood"};
    for (const char* campaign : ops) {
        ModeList m;
        ASSERT_TRUE(engine::Registry::call(*m.modes, campaign));
        ASSERT_TRUE(engine::Registry::call(*m.modes, "_herdmood"));
        EXPECT_EQ(m.flags(), (std::array<int, 6>{})) << "herd after " << campaign;
        EXPECT_EQ(engine::save_store().get_int("MHerd"), 1);
        EXPECT_FALSE(game::active_mode().has_value());
        EXPECT_TRUE(game::herd_mode_chosen());
        ASSERT_TRUE(engine::Registry::call(*m.modes, campaign));
        EXPECT_EQ(engine::save_store().get_int("MHerd"), 0) << campaign << " after herd";
        EXPECT_FALSE(game::herd_mode_chosen());
    }
}

TEST(ModeSelection, TheHerdLevelScreenOpensOnArrivalOnlyWhenAHerdLevelAskedForIt) {
    for (bool asked : {false, true}) {
        test::FrontendFixture f;
        auto& modes = f.node("ModeSelection").add<game::CampaignList>();
        modes.ModeScrol = &f.node("ModeScrol");
        modes.herd = &f.node("HerdPanel", false);
        // The request has to be made before run(), because the screen takes it while starting.
        // Taking it uses it up, so that a later visit gets the ordinary list; the last check of
        // the loop covers this.
        if (asked) game::request_herd_level_screen();
        f.run();
        f.frames(1);
        EXPECT_EQ(modes.herd->active_self(), asked);
        EXPECT_EQ(modes.ModeScrol->active_self(), !asked);
        EXPECT_FALSE(game::take_herd_level_screen_request()) << "the request is taken once";
    }
}

// choose_dog() reports the horse flag as it stood before the choice, so the flag must be read
// before it is cleared: after _horsemood the event is modenumber1, yet the flags end as dog only.
// After a fresh start, lion or dog it is modenumber0.
TEST(ModeSelection, DogModeEventCarriesTheHorseFlagOfThePreviousChoice) {
    struct Case {
        const char* before;  // operation run first, or nullptr
        bool analytics;
        const char* event;   // nullptr: no event
    };
    const Case cases[] = {
        {"_horsemood", true, "analytics: modenumber1"}, {nullptr, true, "analytics: modenumber0"},
        {"_lionemood", true, "analytics: modenumber0"}, {"_Dogmood", true, "analytics: modenumber0"},
        {"_horsemood", false, nullptr},
    };
    for (const Case& c : cases) {
        ModeList m;
        if (c.before) engine::Registry::call(*m.modes, c.before);
        game::app_run().analytics_on = c.analytics;
        engine::Log::clear();
        m.modes->choose_dog();
        int events = 0;
        for (const std::string& l : engine::Log::lines())
            if (l.rfind("analytics: ", 0) == 0) {
                ++events;
                // event is nullptr when none is expected, and comparing a string with a null
                // pointer is undefined; the count below catches an unwanted event instead.
                if (c.event) {
                    EXPECT_EQ(l, c.event) << (c.before ? c.before : "fresh");
                }
            }
        EXPECT_EQ(events, c.event ? 1 : 0) << (c.before ? c.before : "fresh");
        EXPECT_EQ(m.flags(), (std::array<int, 6>{0, 0, 0, 0, 0, 1}));
    }
}

TEST(ModeSelection, BackOperationsCloseTheirPanelAndShowTheList) {
    const char* ops[] = {"horback", "liback", "sheback", "cowback", "deerback", "dogback"};
    for (std::size_t i = 0; i < 6; ++i) {
        ModeList m;
        m.modes->choose_sheep();
        // With all six panels open, an operation that closes a neighbour's panel as well as its
        // own is caught. The sheep flag set above shows that going back keeps the choice.
        for (engine::Node* p : m.panels) p->set_active(true);
        m.list->set_active(false);
        ASSERT_TRUE(engine::Registry::call(*m.modes, ops[i]));
        for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(m.panels[k]->active_self(), k != i) << ops[i];
        EXPECT_TRUE(m.list->active_self()) << ops[i];
        EXPECT_EQ(m.flags(), (std::array<int, 6>{0, 0, 1, 0, 0, 0})) << ops[i] << " changes no flag";
    }
}

TEST(ModeSelection, SceneChanges) {
    struct Case {
        std::function<void(test::FrontendFixture&)> op;
        const char* scene;
    };
    const Case cases[] = {
        {[](test::FrontendFixture& f) { f.engine.find_component<game::CampaignList>()->back(); }, "MainMenu"},
        {[](test::FrontendFixture& f) { f.engine.find_component<game::CampaignList>()->sheephelimode(); },
         "lvl_selection_heli"},
        {[](test::FrontendFixture& f) { f.engine.find_component<game::VehicleModeScreen>()->nextscene(); }, "LevelSelection"},
        {[](test::FrontendFixture& f) { f.engine.find_component<game::VehicleModeScreen>()->truckscene(); }, "LevelSelection"},
        {[](test::FrontendFixture& f) { f.engine.find_component<game::VehicleModeScreen>()->helicopterscene(); },
         "lvl_selection_heli"},
        {[](test::FrontendFixture& f) { f.engine.find_component<game::VehicleModeScreen>()->mainscene(); }, "MainMenu"},
    };
    // The whole list of built scenes is compared, so an operation that loaded a second scene would
    // fail too. Each case gets its own ModeList because the step replaces the scene and its
    // components.
    for (const Case& c : cases) {
        ModeList m;
        c.op(m);
        m.frames(1);
        EXPECT_EQ(m.built, std::vector<std::string>{c.scene});
    }
}

TEST(ModeSelection, HelicopterLoadingPanelIsUpWhenTheSceneChangeBegins) {
    ModeList m;
    // No frame is stepped here: the panel must be up while the load is still pending, since
    // carrying it out replaces the scene.
    m.modes->sheephelimode();
    EXPECT_TRUE(m.heli_loading->active_self());
    EXPECT_TRUE(m.engine.scene_load_pending());
}

TEST(ModeSelection, SettingModeWritesOnlyMode) {
    ModeList m;
    m.modes->set_mode(3);
    EXPECT_EQ(engine::save_store().get_int("MODE"), 3);
    EXPECT_EQ(m.flags(), (std::array<int, 6>{}));
}

TEST(ControlSelection, ShowingOnePanelLeavesTheOtherAsItIs) {
    test::FrontendFixture f("mode_selection");
    auto& c = f.node("Control").add<game::VehiclePanelSwitch>();
    engine::Node& truck = f.node("Truck", false);
    engine::Node& heli = f.node("Heli", false);
    c._Truck_mode = &truck;
    c._helicopMode = &heli;
    auto& nothing = f.node("Buttons").add<game::CampaignButton>();
    f.run();
    // Selecting one vehicle does not hide the other: after both calls both panels are active.
    // levels_on() is called last to show that it touches neither.
    c.helimodeselect();
    EXPECT_TRUE(heli.active_self());
    EXPECT_FALSE(truck.active_self());
    c.select_truck_mode();
    EXPECT_TRUE(heli.active_self());
    EXPECT_TRUE(truck.active_self());
    nothing.levels_on();
    EXPECT_TRUE(heli.active_self());
    EXPECT_TRUE(truck.active_self());
}

}  // namespace
