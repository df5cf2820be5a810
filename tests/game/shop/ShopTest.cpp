// The truck shop: the TruckShop rules on the "Shop" scene as the game loads it.
#include "../ContentGame.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/state/AppRun.h"
#include "game/shop/TruckShop.h"
#include "game/state/Earnings.h"
#include "game/state/Keys.h"

#include <gtest/gtest.h>

namespace {

using game::app_run;
using game::TruckShop;

// Prices by truck index, with 0 for the truck owned from the start. They are written out here and
// not read from the scene, so a changed price in the content makes the purchase tests fail.
// Storage keys count from 1: truck 4 costs 3000 and is owned through "Gun5".
constexpr int kPrices[10] = {0, 500, 1200, 2000, 3000, 4500, 6000, 7500, 9000, 12000};

// Opens the shop scene on construction. shop() looks the component up on each call, because
// loading a scene replaces it and a kept reference would not survive tests that leave and return.
struct Shop : test::ContentGame {
    Shop() { load("Shop"); }
    TruckShop& shop() { return node("/Shop").get<TruckShop>(); }
    // Moves forward only, so a lower index leaves the carousel where it is. The index must be at
    // most 9: the carousel stops there and the loop would not end.
    void step_to(int index) {
        while (shop().vehicleindex < index) shop().next_vehicle();
        // The lock, the buttons and the money text are redrawn by the frame after a change, so
        // screen checks need it.
        frames(1);  // the refresh
    }
    bool locked_on_screen() { return active("/Canvas/Shop/Lock"); }
};

TEST(TruckShop, AFreshInstallOwnsOnlyTheFirstTruckAndShowsNoMoney) {
    Shop s;
    EXPECT_EQ(s.store().get_int("Gun1"), 1);
    EXPECT_EQ(s.text("/Canvas/Shop/Money/Text"), "$ 0");
    EXPECT_FALSE(s.shop().isLocked);
    // Starts at 1 because truck 0 is the owned one; each of the others must offer Buy in place of
    // Play.
    for (int i = 1; i < 10; ++i) {
        s.step_to(i);
        EXPECT_TRUE(s.locked_on_screen()) << i;
        EXPECT_TRUE(s.active("/Canvas/Shop/Buy")) << i;
        EXPECT_FALSE(s.active("/Canvas/Shop/Play")) << i;
    }
}

TEST(TruckShop, BuyingWithExactlyThePriceOwnsThatTruckAloneAndLeavesNoMoney) {
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        Shop s;
        // Exactly the price, the lowest amount that may succeed. The balance must end at 0, so
        // charging too much or too little is caught.
        s.store().set_int("TotalEarning", kPrices[i]);
        s.step_to(i);
        ASSERT_TRUE(s.locked_on_screen());
        s.click("/Canvas/Shop/Buy");  // Play on a locked truck is a purchase
        EXPECT_EQ(s.store().get_int("TotalEarning"), 0);
        // Looks at the stored flags of all the other priced trucks too, so a purchase that writes
        // to a neighbouring key is noticed. The store is checked before the frame below, since the
        // purchase takes effect at once.
        for (int k = 1; k < 10; ++k)
            EXPECT_EQ(s.store().get_int(game::keys::Gun[static_cast<std::size_t>(k)]), k == i ? 1 : 0) << k;
        EXPECT_FALSE(s.active("/Canvas/GunPenal"));
        s.frames(1);
        EXPECT_FALSE(s.locked_on_screen());
        EXPECT_FALSE(s.active("/Canvas/Shop/Buy"));
        EXPECT_TRUE(s.active("/Canvas/Shop/Play"));
        EXPECT_EQ(s.text("/Canvas/Shop/Money/Text"), "$ 0");
        EXPECT_EQ(s.scene_name(), "Shop") << "a purchase does not start the game";
    }
}

TEST(TruckShop, OneBelowThePriceShowsTheSecondPanelAndWritesNothing) {
    Shop s;
    // 2999 against a price of 3000, the highest balance that must be refused.
    s.store().set_int("TotalEarning", kPrices[4] - 1);
    s.step_to(4);
    s.click("/Canvas/Shop/Buy");
    EXPECT_TRUE(s.active("/Canvas/GunPenal"));
    EXPECT_FALSE(s.active("/Canvas/Shop"));
    EXPECT_EQ(s.store().get_int("TotalEarning"), kPrices[4] - 1);
    EXPECT_EQ(s.store().get_int("Gun5"), 0);
    s.click("/Canvas/GunPenal/Dialog/Ok");
    EXPECT_TRUE(s.active("/Canvas/Shop"));
    EXPECT_FALSE(s.active("/Canvas/GunPenal"));
}

TEST(TruckShop, AnOwnedTruckOrTheFirstOneCannotBeBoughtAgain) {
    Shop s;
    s.store().set_int("TotalEarning", 100000);
    // The balance of 100000 covers any truck, so the refusal here comes from ownership and not
    // from a lack of money.
    s.shop().show_dialogs();  // index 0
    EXPECT_TRUE(s.active("/Canvas/GunPenal"));
    // Dismisses the first dialog; otherwise it would satisfy the second check by itself.
    s.shop().nobuy();
    s.store().set_int("Gun3", 1);
    s.step_to(2);
    s.shop().show_dialogs();
    EXPECT_TRUE(s.active("/Canvas/GunPenal"));
    EXPECT_EQ(s.store().get_int("TotalEarning"), 100000);
}

// Indexes past the last truck have no price or ownership flag, so the shop has to treat them as
// locked, whatever the balance.
TEST(TruckShop, IndexTenAndAboveStaysLockedAndCannotBeBought) {
    for (int index : {10, 11, 25}) {
        SCOPED_TRACE(index);
        Shop s;
        s.store().set_int("TotalEarning", 1000000);
        // Written directly, because the carousel clamps at 9 and cannot reach these values. The
        // two calls after it work out the lock state for the new index.
        app_run().shop_index = index;
        s.shop().set_locks();
        s.shop().lock_free();
        EXPECT_TRUE(s.shop().isLocked);
        s.shop().play();
        EXPECT_TRUE(s.active("/Canvas/GunPenal"));
        EXPECT_EQ(s.store().get_int("TotalEarning"), 1000000);
        EXPECT_EQ(s.store().get_int("Gun"), 0);
        // A scene change happens in a later frame, so staying in the shop means something only
        // after one has run.
        s.frames(1);
        EXPECT_EQ(s.scene_name(), "Shop");
    }
}

// The stored selection is the truck index plus 2: truck 3 gives 5, and the tests below expect 2
// for truck 0 and 6 for truck 4. Ownership uses index plus 1, hence "Gun4" for the same truck.
TEST(TruckShop, PlayOnOwnedTruckThreeStoresFiveAndLeavesThroughTheGamePlayAlias) {
    Shop s;
    s.store().set_int("Gun4", 1);
    s.step_to(3);
    ASSERT_FALSE(s.shop().isLocked);
    s.shop().play();
    EXPECT_EQ(s.store().get_int("Gun"), 5);
    EXPECT_TRUE(engine::Log::contains("Gun selected :5"));
    EXPECT_TRUE(s.active("/Canvas/Loading"));
    s.frames(1);
    // "GamePlay" stands for "mode_selection": the scene itself, under its own name and index.
    EXPECT_EQ(s.scene_name(), "mode_selection");
    // The index is compared as well as the name, to show that the alias leads to the real entry in
    // the scene list.
    EXPECT_EQ(s.engine.scene()->index(), s.engine.scene_list_index("mode_selection"));
}

TEST(TruckShop, TheOtherExitsLandOnTheScenesTheirAliasesStandFor) {
    struct Case {
        void (TruckShop::*exit)();
        const char* scene;
    } cases[] = {{&TruckShop::back, "MainMenu"},
                 {&TruckShop::gotomap, "mode_selection"},
                 {&TruckShop::back_to_main_menu, "MainMenu"}};
    for (const Case& c : cases) {
        Shop s;
        // A recognisable value for the log line that gotomap() writes; the other exits do not use
        // it in this test.
        s.store().set_int("GunSelect", 7);
        (s.shop().*c.exit)();
        if (c.exit == &TruckShop::gotomap) {
            EXPECT_TRUE(engine::Log::contains("The cuurent player value:7"));
        }
        s.frames(1);
        EXPECT_EQ(s.scene_name(), c.scene);
    }
}

TEST(TruckShop, TheCarouselStopsAtBothEndsAndDisablesThatArrow) {
    Shop s;
    // Keeping references to the buttons is fine here, since this test never loads another scene.
    auto& left = s.node("/Canvas/Shop/Prev").get<engine::Button>();
    auto& right = s.node("/Canvas/Shop/Next").get<engine::Button>();
    s.step_to(8);
    s.shop().next_vehicle();
    EXPECT_EQ(s.shop().vehicleindex, 9);
    EXPECT_EQ(app_run().shop_index, 9);
    EXPECT_TRUE(s.active("/Showroom/Turntable/Car9"));
    EXPECT_EQ(s.text("/Canvas/Shop/NamePlate/Name"), "Golden Giant");
    // Read without running a frame: stepping updates the arrow buttons itself.
    EXPECT_FALSE(right.interactable);
    EXPECT_TRUE(left.interactable);
    s.shop().next_vehicle();  // past the end: clamped
    EXPECT_EQ(s.shop().vehicleindex, 9);
    EXPECT_TRUE(s.active("/Showroom/Turntable/Car9"));
    while (s.shop().vehicleindex > 1) s.shop().previous_vehicle();
    EXPECT_TRUE(right.interactable);
    s.shop().previous_vehicle();
    EXPECT_EQ(s.shop().vehicleindex, 0);
    EXPECT_FALSE(left.interactable);
    s.shop().previous_vehicle();
    EXPECT_EQ(s.shop().vehicleindex, 0);
    // The index kept in app_run() has to follow the clamped carousel, as it is the one the
    // purchase works on.
    EXPECT_EQ(app_run().shop_index, 0);
    EXPECT_EQ(s.store().get_int("GunSelect"), 0);
    // Adds up the active flags of the ten trucks. A sum of 1 means that each step also hid the
    // truck it left.
    int shown = 0;
    for (int i = 0; i < 10; ++i) shown += s.active("/Showroom/Turntable/Car" + std::to_string(i));
    EXPECT_EQ(shown, 1);
}

// The carousel is rebuilt with each visit, but the index in app_run() outlives the scene. The new
// shop must take its display and its lock state from that index, or the player would see one truck
// and play another.
TEST(TruckShop, TheTruckBrowsedLastStaysChosenAcrossVisitsUntilThePlayerSteps) {
    Shop s;
    s.store().set_int("Gun5", 1);
    s.step_to(4);
    s.load("MainMenu");
    s.load("Shop");
    EXPECT_EQ(s.shop().vehicleindex, 4) << "the carousel comes back on the truck it works on";
    EXPECT_TRUE(s.active("/Showroom/Turntable/Car4"));
    EXPECT_EQ(app_run().shop_index, 4);
    EXPECT_FALSE(s.shop().isLocked) << "the lock state is that of truck 4";
    s.shop().play();
    EXPECT_EQ(s.store().get_int("Gun"), 6);
}

// The road that used to lock the player in: a locked truck browsed, the shop left and entered
// again. The screen shows the truck the shop acts on, a failed purchase raises its dialog once,
// and OK leads back to a shop whose buttons answer.
TEST(TruckShop, ComingBackToALockedTruckNeverTrapsThePlayer) {
    Shop s;
    s.click("/Canvas/Shop/Next");  // truck 1, locked, $500
    s.frames(1);
    s.load("MainMenu");
    s.load("Shop");
    EXPECT_EQ(game::app_run().shop_index, 1);
    EXPECT_TRUE(s.active("/Showroom/Turntable/Car1"));
    EXPECT_FALSE(s.active("/Showroom/Turntable/Car0"));
    EXPECT_TRUE(s.active("/Canvas/Shop/Buy"));
    EXPECT_FALSE(s.active("/Canvas/Shop/Play"));
    // The price plate has no space after the sign, unlike the money box with its "$ 0".
    EXPECT_EQ(s.text("/Canvas/Shop/NamePlate/Price"), "$500");
    s.click("/Canvas/Shop/Buy");
    s.frames(1);
    EXPECT_TRUE(s.active("/Canvas/GunPenal"));
    s.click("/Canvas/GunPenal/Dialog/Ok");
    // Two seconds without input, long enough to show a dialog that reopens by itself.
    s.seconds(2.0);
    EXPECT_FALSE(s.active("/Canvas/GunPenal"));
    EXPECT_TRUE(s.active("/Canvas/Shop"));
    s.click("/Canvas/Shop/Prev");
    s.frames(1);
    EXPECT_TRUE(s.active("/Canvas/Shop/Play")) << "truck 0 is owned";
    s.click("/Canvas/Shop/Back");
    s.frames(2);
    EXPECT_EQ(s.scene_name(), "MainMenu");
}

// The timed bar's end acts once, even when what it plays is a purchase that cannot be made;
// OK on the dialog clears the loading panel and the bar.
TEST(TruckShop, AFullBarOnALockedTruckShowsTheDialogOnceAndOkReturnsToTheShop) {
    Shop s;
    s.click("/Canvas/Shop/Play");  // the bar starts on truck 0
    game::app_run().shop_index = 3;  // as a stale choice would have it
    s.shop().set_locks();
    s.shop().lock_free();
    // The bar takes ten seconds, so 10.2 runs just past its end, and the purchase it triggers
    // fails because there is no money.
    s.seconds(10.2);
    EXPECT_TRUE(s.active("/Canvas/GunPenal"));
    s.click("/Canvas/GunPenal/Dialog/Ok");
    s.seconds(1.0);
    EXPECT_FALSE(s.active("/Canvas/GunPenal")) << "the dialog does not come back by itself";
    EXPECT_FALSE(s.active("/Canvas/Loading"));
    EXPECT_TRUE(s.active("/Canvas/Shop"));
    EXPECT_EQ(s.scene_name(), "Shop");
    EXPECT_EQ(s.store().get_int("Gun3"), 0);
}

TEST(TruckShop, TheTimedBarShowsHalfAfterFiveSecondsAndPlaysWhenFull) {
    Shop s;
    s.click("/Canvas/Shop/Play");  // Loading
    EXPECT_TRUE(s.active("/Canvas/Loading"));
    EXPECT_FALSE(s.active("/Canvas/Shop"));
    // Half of the ten seconds gives 50%. The 5.1 s that follow reach 10.1 in total, a little over
    // the full time, so rounding in the frame steps cannot leave the bar short.
    s.seconds(5.0);
    EXPECT_EQ(s.text("/Canvas/Loading/Percent"), "50%");
    EXPECT_EQ(s.scene_name(), "Shop");
    s.seconds(5.1);
    EXPECT_EQ(s.store().get_int("Gun"), 2);
    EXPECT_EQ(s.scene_name(), "mode_selection");
}

TEST(TruckShop, PanelsSwapWithTheCarouselAndSetGunValuesOwnsTheFirstFiveWithoutMoney) {
    Shop s;
    s.click("/Canvas/Shop/Rank");
    EXPECT_TRUE(s.active("/Canvas/RankPanel"));
    EXPECT_FALSE(s.active("/Canvas/Shop"));
    s.click("/Canvas/RankPanel/Dialog/Close");
    EXPECT_FALSE(s.active("/Canvas/RankPanel"));
    s.shop().buy();
    EXPECT_TRUE(s.active("/Canvas/GunPenal"));
    s.shop().nobuy();
    // Opened by hand, since this test only wants to know that its Ok button closes it.
    s.node("/Canvas/InsufficientCash").set_active(true);
    s.click("/Canvas/InsufficientCash/Ok");
    EXPECT_FALSE(s.active("/Canvas/InsufficientCash"));
    s.shop().apply_values();
    // The comparison k < 5 counts as 1 or 0, so the first five flags must be set and the last five
    // clear.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(s.store().get_int(game::keys::Gun[static_cast<std::size_t>(k)]), k < 5);
    EXPECT_EQ(s.store().get_int("TotalEarning"), 0);
    s.click("/Canvas/Shop/MoreGames");
    EXPECT_TRUE(engine::Log::contains("open url: https://"));
    EXPECT_EQ(engine::Log::error_count(), 0);
}

// The money box holds any amount a store can hold (a hand-edited file too) on one line.
TEST(TruckShop, EveryStoredAmountFitsTheMoneyBoxOnOneLine) {
    // Covers the extremes of int. The lowest is written as a subtraction because 2147483648 does
    // not fit an int literal before the minus is applied. It also gives the longest text, "$
    // -2147483648" with 13 characters.
    for (const int amount : {0, 12000, 999999, 99999999, 1234567890, 2147483647, -2147483647 - 1, -5}) {
        SCOPED_TRACE(amount);
        Shop s;
        s.store().set_int("TotalEarning", amount);
        // The fixture has already opened the shop, so the scene is loaded again to start with the
        // new amount.
        s.load("Shop");
        s.frames(1);
        EXPECT_EQ(s.text("/Canvas/Shop/Money/Text"), "$ " + std::to_string(amount));
        auto& ui = s.engine.system<engine::UiSystem>();
        engine::Node& n = s.node("/Canvas/Shop/Money/Text");
        engine::UiBox box;
        ASSERT_TRUE(ui.box_of(n, box));
        // Lays the text out with the real font in the box the interface gives it, so the limits
        // below measure what is drawn and not the number of characters.
        const engine::TextLayout& laid = n.get<engine::Text>().layout(ui.font(), box.size());
        EXPECT_EQ(laid.lines, 1);
        EXPECT_LE(laid.size.x, box.size().x);
        EXPECT_LE(laid.size.y, box.size().y);
    }
}

}  // namespace

namespace {

// The money a player earns is enough for the shop's whole line-up (its prices as the scene has
// them): every truck level finished once with three stars, or every level (30 truck levels, 10
// herd levels and 5 helicopter rescues) with two.
TEST(TruckShop, FinishingEveryLevelWellAffordsEveryTruck) {
    Shop s;
    // With the prices listed at the top the sum is 45700. Thirty three-star finishes must then pay
    // at least 1524 each, and forty-five two-star finishes at least 1016.
    int all_trucks = 0;
    for (int price : s.shop().GunsPrice) all_trucks += price;
    // Guards the comparisons below: an empty price list would sum to 0 and let them pass without
    // proving anything.
    EXPECT_GT(all_trucks, 0);
    EXPECT_GE(30 * game::level_pay(3, true), all_trucks);
    EXPECT_GE(45 * game::level_pay(2, true), all_trucks);
    EXPECT_LT(game::level_pay(3, false), game::level_pay(1, true)) << "a first finish is worth more than a replay";
}

}  // namespace
