/*
 * Builds a small carousel scene and drives it through the calls its buttons make: next_vehicle,
 * previous_vehicle, next_level and back. Results are read from three places: the browse state in
 * app_run(), the save store, and which nodes are active. The browse state and the stored Tank1
 * have to be in place before the scene runs, because start-up derives the first index from them.
 * After a call the tests run a frame before they check the buttons, the lock sign or the stored
 * choice.
 */
#include "FrontendFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/store/StoreSystem.h"
#include "game/state/AppRun.h"
#include "game/frontend/VehicleCarousel.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using game::app_run;
using game::VehicleCarousel;

// The carousel: seven models and panels (entry 0 shown), both arrows, select and lock sign.
struct Carousel : test::FrontendFixture {
    VehicleCarousel* sel = nullptr;
    // Parallel lists: index i in both is the same carousel entry.
    std::vector<engine::Node*> cars, panels;
    engine::Node *next = nullptr, *prev = nullptr, *select = nullptr, *lock = nullptr;
    engine::Text* message = nullptr;
    engine::AudioSource* audio = nullptr;
    // tank1 < 0: the key is left unwritten. last_visit: the browse state a visit earlier in
    // this run left behind (carousel_index, carousel_selected).
    explicit Carousel(int tank1, std::pair<int, bool> last_visit = {0, false}) : FrontendFixture("Gun Selection") {
        // The browse state lives outside the component, so it is written on every construction;
        // otherwise a case in a loop could start from the index the previous case ended on.
        app_run().carousel_index = last_visit.first;
        app_run().carousel_selected = last_visit.second;
        if (tank1 >= 0) engine::save_store().set_int("Tank1", tank1);
        engine::Node& root = node("VehicleSelection");
        sel = &root.add<VehicleCarousel>();
        audio = &root.add<engine::AudioSource>();
        for (int i = 0; i < VehicleCarousel::kEntries; ++i) {
            cars.push_back(&node("Car" + std::to_string(i), i == 0));
            panels.push_back(&node("Info" + std::to_string(i), i == 0));
            sel->Cars.items().emplace_back(cars.back());
            sel->Specifications.items().emplace_back(panels.back());
        }
        next = &node("Next");
        prev = &node("Prev");
        select = &node("Select");
        lock = &node("LockSign", false);
        message = &label("Message");
        // The nodes are wired before run(), so start-up already finds every part it may switch.
        sel->nextbtn = next;
        sel->prev = prev;
        sel->Selectbtn = select;
        sel->lockbutton = lock;
        sel->locktext = message;
        run();
        frames(1);
    }
    // Returns the index of the active model, or -1 if none is active. It also fails the calling
    // test if two models are active at once or if the shown model's panel is hidden; panels of the
    // other entries are not checked.
    int shown_entry() const {
        int shown = -1;
        for (std::size_t i = 0; i < cars.size(); ++i)
            if (cars[i]->active_self()) {
                EXPECT_EQ(shown, -1) << "one model at a time";
                EXPECT_TRUE(panels[i]->active_self());
                shown = static_cast<int>(i);
            }
        return shown;
    }
};

// Tank1 values 1 to 7 start the index at Tank1 - 1, so 3 gives 2 and 7 gives 6. A missing key, 0,
// and values past the seven entries (8, 10) all give 0.
TEST(HorseSelectionCH03, StartsOnTheNewestOpenEntry) {
    struct Case {
        int tank1;
        int counter;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{7, 6}, Case{8, 0}, Case{10, 0}}) {
        Carousel s(c.tank1);
        EXPECT_EQ(app_run().carousel_index, c.counter) << "Tank1 " << c.tank1;
        // The index and the entry on display are separate: with Tank1 7 the index is already 6
        // while model 0 is still the active one.
        EXPECT_EQ(s.shown_entry(), 0) << "start-up does not change the entry on display";
        EXPECT_EQ(engine::save_store().get_int("SelectedHorse"), 0);
        EXPECT_EQ(s.engine.time_scale(), 1.0);
    }
}

// Entry 0 is open at any Tank1 here; a later entry opens once Tank1 is greater than its index.
// With Tank1 3, entries 1 and 2 are open and 3 to 6 are locked; with Tank1 7 nothing is locked.
TEST(HorseSelectionCH03, LocksEachEntryUntilTheHelicopterLevelThatOpensIt) {
    for (int tank1 : {0, 1, 3, 4, 6, 7}) {
        // Start-up leaves the index at Tank1 - 1, so the carousel is first wound back to 0 and the
        // loop below can visit the entries in order.
        Carousel s(tank1);
        while (app_run().carousel_index > 0) s.sel->previous_vehicle();
        for (int entry = 0; entry < VehicleCarousel::kEntries; ++entry) {
            if (entry > 0) s.sel->next_vehicle();
            s.frames(1);
            // An ASSERT, since the checks below mean nothing if the index and the loop have
            // drifted apart.
            ASSERT_EQ(app_run().carousel_index, entry);
            EXPECT_EQ(s.shown_entry(), entry);
            const bool locked = entry >= 1 && tank1 <= entry;
            EXPECT_EQ(s.select->active_self(), !locked) << "Tank1 " << tank1 << " entry " << entry;
            EXPECT_EQ(s.lock->active_self(), locked) << "Tank1 " << tank1 << " entry " << entry;
            if (locked) {
                // The helicopter campaign has five levels: the last two entries name none beyond them.
                const std::string message = entry == 5   ? "This Vehicle will unlock after the last helicopter rescue"
                                            : entry == 6 ? "This Vehicle is sold in the truck shop"
                                                         : "This Vehicle will unlock at level " + std::to_string(entry + 1);
                // The level named is the entry plus one: entry 3 asks for level 4. The text is
                // compared only while the entry is locked.
                EXPECT_EQ(s.message->text, message);
            }
            // The arrows: none on the outside of the first and the last entry.
            EXPECT_EQ(s.prev->active_self(), entry > 0) << "Tank1 " << tank1 << " entry " << entry;
            // 6 is the last index, kEntries - 1. It is written out here and in other tests, so a
            // change to the number of entries has to be carried through by hand.
            EXPECT_EQ(s.next->active_self(), entry < 6) << "Tank1 " << tank1 << " entry " << entry;
        }
    }
}

// Tank1 7 starts the index on the last entry, so the very first next_vehicle is already one step
// too far.
TEST(HorseSelectionCH03, BrowsingStaysWithinTheSevenEntries) {
    Carousel s(7);
    s.sel->next_vehicle();
    EXPECT_EQ(app_run().carousel_index, 6);  // next on the last entry does nothing
    // The refused step does not refresh the display either: model 0 stays up although the index is
    // 6.
    EXPECT_EQ(s.shown_entry(), 0);
    // Six steps reach entry 0; the other four check that the index stops there instead of going
    // negative.
    for (int i = 0; i < 10; ++i) s.sel->previous_vehicle();
    EXPECT_EQ(app_run().carousel_index, 0);
    EXPECT_EQ(app_run().carousel_shown, 0);
    EXPECT_EQ(s.shown_entry(), 0);
    s.sel->previous_vehicle();
    EXPECT_EQ(app_run().carousel_index, 0);  // previous on the first does nothing
    EXPECT_EQ(engine::Log::error_count(), 0);
}

// Tank1 3 starts at index 2, and one step back gives entry 1, which is open. Browsing alone leaves
// SelectedHorse at 0; next_level is the press that gets it stored on the following frame.
TEST(HorseSelectionCH03, StoresTheChoiceOnlyOnceSelectWasPressed) {
    Carousel s(3);
    s.sel->previous_vehicle();
    s.frames(2);
    EXPECT_EQ(engine::save_store().get_int("SelectedHorse"), 0);
    s.sel->next_level();
    s.frames(1);
    EXPECT_EQ(engine::save_store().get_int("SelectedHorse"), 1);
    EXPECT_EQ(s.audio->voice_count(), 1);
    // The scene change is delayed: it has not happened one frame and 0.45 s after the press, but
    // has 0.1 s later. Shortening or lengthening the delay by much breaks one of the two checks.
    s.seconds(0.45);
    EXPECT_EQ(s.scene_name(), "Gun Selection");
    s.seconds(0.1);
    EXPECT_EQ(s.scene_name(), "mode_selection");
}

TEST(HorseSelectionCH03, ALaterVisitKeepsTheBrowseStateAndStoresItEveryFrame) {
    // Select was pressed on a visit earlier in this run, on entry 4; Tank1 was never written.
    Carousel s(-1, {4, true});
    // With no Tank1 to derive an index from, start-up leaves the earlier index alone.
    EXPECT_EQ(app_run().carousel_index, 4);
    EXPECT_EQ(engine::save_store().get_int("SelectedHorse"), 4);
    EXPECT_TRUE(s.lock->active_self());
    s.sel->previous_vehicle();
    // No new press is needed: with carousel_selected still set, one frame after browsing is enough
    // to store entry 3.
    s.frames(1);
    EXPECT_EQ(engine::save_store().get_int("SelectedHorse"), 3);
    EXPECT_EQ(s.shown_entry(), 3);
}

// Starting on the last entry, Right could not move the index anyway; the Left press is the one
// that shows the keys do not browse.
TEST(HorseSelectionCH03, ArrowKeysOnlyClick) {
    Carousel s(7);
    s.engine.system<engine::Input>().press_key(engine::Key::Right);
    s.frames(1);
    EXPECT_EQ(app_run().carousel_index, 6);
    EXPECT_EQ(s.audio->voice_count(), 1);
    s.engine.system<engine::Input>().press_key(engine::Key::Left);
    s.frames(1);
    EXPECT_EQ(app_run().carousel_index, 6);
    EXPECT_EQ(s.shown_entry(), 0);
}

// The two log lines differ because the index is logged as 0 before Tank1 is applied, and the
// counter afterwards as 2 - 1 = 1. Unlike select, back() has changed the scene within a frame.
TEST(HorseSelectionCH03, BackLoadsTheMainMenuAndLogsTheIndexAtCreation) {
    Carousel s(2);
    EXPECT_TRUE(engine::Log::contains("Obj_Index0"));
    EXPECT_TRUE(engine::Log::contains("Counter = 1"));
    EXPECT_TRUE(engine::Log::contains(" Tank1 =2"));
    s.sel->back();
    s.frames(1);
    EXPECT_EQ(s.scene_name(), "MainMenu");
}

}  // namespace

namespace {

TEST(VehicleCarouselLocks, ReasonNamesTheHelicopterRescuesThatOpenTheEntry) {
    struct Case {
        int entry, tank1;
        const char* reason;
    };
    // The count done is Tank1 - 1, held between 0 and the entry's own number: entry 3 at Tank1 3
    // gives 2 of 3, and -7 gives 0. The extreme values matter because subtracting 1 from the
    // smallest int would overflow, so the limit has to be applied before the subtraction.
    for (const Case& c : {Case{1, 0, "Rescue 1 animal by helicopter to unlock (0 of 1 done)"},
                          Case{1, 1, "Rescue 1 animal by helicopter to unlock (0 of 1 done)"},
                          Case{3, 3, "Rescue 3 animals by helicopter to unlock (2 of 3 done)"},
                          Case{5, 5, "Rescue 5 animals by helicopter to unlock (4 of 5 done)"},
                          Case{6, 6, "Sold in the truck shop: buy it with the money that levels pay"},
                          // Stored values no play writes (a hand-edited store).
                          Case{1, std::numeric_limits<int>::min(), "Rescue 1 animal by helicopter to unlock (0 of 1 done)"},
                          Case{5, -7, "Rescue 5 animals by helicopter to unlock (0 of 5 done)"},
                          Case{5, std::numeric_limits<int>::max(), "Rescue 5 animals by helicopter to unlock (5 of 5 done)"}})
        EXPECT_EQ(VehicleCarousel::unlock_reason(c.entry, c.tank1), c.reason) << c.entry << " at Tank1 " << c.tank1;
}

// With the look of a lock in the content: the reason, the greyed model and the dim end arrows follow
// the entry shown, beside the lock sign's own message.
TEST(VehicleCarouselLocks, LockedEntriesLookLockedAndTheEndsDimTheirArrow) {
    Carousel s(2);
    engine::Node& look = s.node("LockedLook", false);
    engine::Text& reason = s.label("Reason");
    engine::Node& prev_end = s.node("PrevEnd", false);
    engine::Node& next_end = s.node("NextEnd", false);
    // These parts are set after start-up, so the carousel has to pick them up while running rather
    // than only when it starts.
    s.sel->lockedLook = &look;
    s.sel->lockReason = &reason;
    s.sel->prevEnd = &prev_end;
    s.sel->nextEnd = &next_end;
    // Tank1 2 starts at index 1, so one step back reaches the first entry.
    s.sel->previous_vehicle();  // entry 0: open, the first one
    s.frames(1);
    EXPECT_FALSE(look.active_self());
    EXPECT_TRUE(prev_end.active_self());
    EXPECT_FALSE(next_end.active_self());
    s.sel->next_vehicle();
    s.sel->next_vehicle();  // entry 2, locked at Tank1 2
    s.frames(1);
    EXPECT_TRUE(look.active_self());
    // Both texts are right for entry 2: the reason counts rescues (2 - 1 = 1 done), the sign names
    // level 2 + 1 = 3.
    EXPECT_EQ(reason.text, "Rescue 2 animals by helicopter to unlock (1 of 2 done)");
    EXPECT_EQ(s.message->text, "This Vehicle will unlock at level 3");
    EXPECT_FALSE(prev_end.active_self());
    // Four steps from entry 2 land exactly on entry 6.
    for (int i = 0; i < 4; ++i) s.sel->next_vehicle();
    s.frames(1);
    EXPECT_FALSE(s.next->active_self());
    EXPECT_TRUE(next_end.active_self());
    EXPECT_TRUE(look.active_self());
}

}  // namespace
