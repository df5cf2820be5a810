/*
 * Runs the truck shop around one browse index, app_run().shop_index, which outlives the scene. The
 * carousel, purchases and start-up change the index or the save store and raise Update_Check;
 * update() then works out isLocked afresh, switches the lock, buy and play nodes to match, and
 * lowers the flag. play() acts on isLocked: an open truck is stored as the choice and the gameplay
 * scene loads, a locked one goes to show_dialogs(), which buys it or opens the purchase panel.
 * loading() reaches the same play() by way of a progress bar that update() fills.
 */
#include "game/shop/TruckShop.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/SceneNames.h"
#include "game/state/Earnings.h"
#include "game/state/AppRun.h"
#include "game/state/Keys.h"
#include "game/state/VehicleInUse.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// Index 0 gives "Gun1" and index 9 gives "Gun10". The range is not tested here, so a caller must
// pass 0 to 9.
std::string ownership_key(int index) { return std::string(keys::Gun[static_cast<std::size_t>(index)]); }

// Guards the key array: ownership_key() is reached from owned() only for an index that passes this
// test.
bool ownable(int index) { return index >= 0 && index < TruckShop::kOwnable; }

int money() { return engine::save_store().get_int(keys::TotalEarning); }

// The money box's own text size, read from the scene when the shop starts.
float money_font_size = 0;

// "$ " and the money, on one line of its box: an amount too wide for the box's text size (a
// large or hand-edited one) is shown smaller.
void show_amount(engine::Text& label, int amount) {
    const std::string text = "$ " + std::to_string(amount);
    label.set_text(text);
    // Back to the scene's size before measuring. Without this, a text once made smaller would stay
    // small after the amount gets shorter.
    if (money_font_size > 0) label.font_size = money_font_size;
    engine::Engine* engine = engine::Engine::current_or_null();
    engine::UiSystem* ui = engine ? engine->find_system<engine::UiSystem>() : nullptr;
    engine::UiBox box;
    // Without a UI system or a box to measure against, the text stays at its full size.
    if (!ui || !ui->box_of(label.node(), box)) return;
    const float width = ui->font().text_width(text, label.font_size, label.bold);
    // Scales by the ratio of box to text and leaves 5% spare. A text 250 wide at size 40 in a box
    // 200 wide gets 40 * 0.95 * 200 / 250 = 30.4.
    if (width > box.size().x && width > 0) label.font_size *= 0.95f * box.size().x / width;
}

}  // namespace


bool TruckShop::owned(int index) {
    // The range test comes first, so an index outside 0..9 answers false without a key lookup.
    return ownable(index) && engine::save_store().get_int(ownership_key(index)) == 1;
}

void TruckShop::awake() {
    // Written at every awake, before start() works out the locks, so even a new save has one owned
    // truck.
    engine::save_store().set_int(ownership_key(0), 1);
    source = node().find<engine::AudioSource>();  // a step before start-up still has its sound
}

void TruckShop::start() {
    IsCoins = false;
    Update_Check = false;
    // Must be read before the first show_money(), which may shrink the label's size.
    money_font_size = totalEarningTxt->font_size;
    // Money earned since the shop last showed it counts up on the money text.
    const int unseen = take_unseen_earnings();
    // The count starts at the total before the new pay: with 2600 stored and 1600 of it unseen, it
    // starts at 1000. With nothing unseen the time left is 0 and the total shows at once.
    count_from_ = money() - unseen;
    count_left_ = unseen > 0 ? kCountUpSeconds : 0.0;
    show_money();
    engine::AudioListener::set_volume(1.0f);
    engine::Time::set_time_scale(1.0);
    engine::Platform::keep_screen_awake(true);
    source = &node().get<engine::AudioSource>();
    source->volume = 10.0f;
    isLocked = false;
    set_locks();
    lock_free();
    show_chosen_on_start();
}

// The screen shows the truck the shop works on, so a tap on PLAY or BUY acts on what the
// player sees (the truck browsed last lives for the whole run of the app).
void TruckShop::show_chosen_on_start() {
    // The cast to int makes an empty list give -1, which the next line turns away. std::clamp
    // below needs its upper bound to be no lower than 0.
    const int last = static_cast<int>(GunList.size()) - 1;
    if (last < 0) return;
    // Both indexes are set together, because the step methods move vehicleindex and copy it to
    // shop_index. The clamp covers a remembered index beyond this scene's list.
    vehicleindex = app_run().shop_index = std::clamp(app_run().shop_index, 0, last);
    show_current();
    GunNameText->set_text(NameofGun[vehicleindex]);
    leftButton->interactable = vehicleindex > 0;
    rightButton->interactable = vehicleindex < last;
    Update_Check = true;
}


void TruckShop::show_money() {
    int shown = money();
    // Moves in a straight line from count_from_ to the stored total: from 1000 to 2600 with 0.75
    // of the 1.5 seconds left, it shows 1000 + 1600 * 0.5 = 1800. The total is read on each call,
    // so a purchase during the count changes its target.
    if (count_left_ > 0) shown = count_from_ + static_cast<int>((shown - count_from_) * (1.0 - count_left_ / kCountUpSeconds));
    show_amount(*totalEarningTxt, shown);
}

void TruckShop::update() {
    if (count_left_ > 0) {
        // Real time, so the count does not depend on the time scale. Stopping at exactly 0 makes
        // the last show_money() print the stored total itself.
        count_left_ = std::max(0.0, count_left_ - engine::Time::unscaled_delta_time());
        show_money();
    }
    if (Update_Check) {
        show_money();
        // The order matters: lock_free() runs second and its answer stands. The two differ for an
        // index outside 0..9, which set_locks() calls unlocked and lock_free() calls locked.
        set_locks();
        lock_free();
        Lock->set_active(isLocked);
        BuyButton->set_active(isLocked);
        playButton->set_active(!isLocked);
        // The mark is optional, hence try_get(). A negative vehicle_in_use() counts as truck 0.
        if (engine::Node* mark = inUseMark.try_get()) mark->set_active(app_run().shop_index == std::max(vehicle_in_use(), 0));
    }
    if (loadcheck) {
        // Adds 0.1 per second of game time, so an empty bar reaches 1.0 in about ten seconds at
        // normal speed.
        loadingslider->set_value(loadingslider->get_value() + static_cast<float>(engine::Time::delta_time()) * 0.1f);
        // Nearest whole percent, halves to even.
        const double percent = std::nearbyint(static_cast<double>(loadingslider->get_value()) * 100.0);
        loadingtext->set_text(std::to_string(static_cast<long long>(percent)) + "%");
    }
    // The full bar plays once: a purchase dialog that comes of it is not raised again.
    if (loadcheck && loadingslider->get_value() >= 1.0f) {
        loadcheck = false;
        play();
    }
    Update_Check = false;
}

void TruckShop::show_current() {
    // Hides every model and panel before showing one, so it works whatever was visible before.
    // GunList, Specifications and GunsPrice are read with the same index and must cover the same
    // trucks.
    for (auto& model : GunList) model->set_active(false);
    GunList[app_run().shop_index]->set_active(true);
    for (auto& panel : Specifications) panel->set_active(false);
    Specifications[app_run().shop_index]->set_active(true);
    GunPrice->set_text("$" + std::to_string(GunsPrice[app_run().shop_index]));
}

void TruckShop::next_vehicle() {
    ++vehicleindex;
    app_run().shop_index = vehicleindex;
    Update_Check = true;
    engine::Log::info("Current active obj" + std::to_string(app_run().shop_index));
    leftButton->interactable = true;
    const int last = static_cast<int>(GunList.size()) - 1;
    // With ten trucks, a step from 8 lands on 9 and switches the right button off; a step from 9
    // reaches 10 and is pulled back to 9. This must happen before show_browsed(), which uses the
    // index unchecked.
    if (vehicleindex >= last) {
        vehicleindex = app_run().shop_index = last;
        rightButton->interactable = false;
        Update_Check = true;
    }
    show_browsed();
}

void TruckShop::previous_vehicle() {
    --vehicleindex;
    app_run().shop_index = vehicleindex;
    Update_Check = true;
    engine::Log::info("Current active obj" + std::to_string(app_run().shop_index));
    rightButton->interactable = true;
    // The mirror of the upper end: a step from 1 lands on 0 and switches the left button off, and
    // -1 is pulled back to 0.
    if (vehicleindex <= 0) {
        vehicleindex = app_run().shop_index = 0;
        leftButton->interactable = false;
        Update_Check = true;
    }
    show_browsed();
}

// After a step of the carousel: the browsed vehicle shown, heard and named, and remembered.
void TruckShop::show_browsed() {
    show_current();
    play_sound(vehicleindex);
    GunNameText->set_text(NameofGun[vehicleindex]);
    engine::save_store().set_int(keys::GunSelect, app_run().shop_index);
    Update_Check = true;
}

// Goes straight to a truck, without the carousel's sound. The id is used as an array index as it
// comes, so it must be within the lists.
void TruckShop::select_truck(int id) {
    app_run().shop_index = id;
    show_current();
    GunNameText->set_text(NameofGun[id]);
    engine::save_store().set_int(keys::GunSelect, id);
}

void TruckShop::play_sound(int clip) {
    source->clip = FireAudioClip[clip];
    source->play();
}

void TruckShop::play() {
    // Returns even when show_dialogs() has just bought the truck, so a purchase never loads the
    // gameplay scene in the same call.
    if (isLocked) {
        show_dialogs();
        return;
    }
    LoadingPanel->set_active(true);
    // The stored number is the index plus 2: truck 0 is saved as 2, truck 9 as 11.
    // choose_vehicle() below gets the plain index.
    const int chosen = app_run().shop_index + 2;
    engine::save_store().set_int(keys::GunKey, chosen);
    choose_vehicle(app_run().shop_index);
    engine::Log::info("Gun selected :" + std::to_string(chosen));
    engine::Engine::current().load_scene(scenes::ShopGamePlay);
}

void TruckShop::show_dialogs() {
    const int i = app_run().shop_index;
    auto& store = engine::save_store();
    // The range test stands before the price and key lookups. Money equal to the price is enough,
    // and the ownership test keeps a truck from being charged twice. With 6000 and a price of
    // 4500, 1500 remains and the key becomes 1.
    if (i >= 1 && i <= 9 && money() >= GunsPrice[i] && store.get_int(ownership_key(i)) == 0) {
        store.set_int(keys::TotalEarning, store.get_int(keys::TotalEarning) - GunsPrice[i]);
        store.set_int(ownership_key(i), 1);
        Update_Check = true;
        return;
    }
    Shop->set_active(false);
    GunPenal->set_active(true);
    Update_Check = true;
}

// Open in the one catalogue: owned here, or opened by the helicopter rescues (the first seven).
void TruckShop::set_locks() {
    const int i = app_run().shop_index;
    isLocked = ownable(i) && !vehicle_open(i);
}

void TruckShop::lock_free() {
    const int i = app_run().shop_index;
    // Fails closed: whatever cannot be owned is locked.
    isLocked = !(ownable(i) && vehicle_open(i));
}

// Only starts the bar; update() fills it and calls play() once it is full.
void TruckShop::loading() {
    LoadingPanel->set_active(true);
    Shop->set_active(false);
    loadcheck = true;
}

// Opens the purchase panel only. The money moves in show_dialogs().
void TruckShop::buy() {
    Shop->set_active(false);
    GunPenal->set_active(true);
}

void TruckShop::nobuy() {
    Shop->set_active(true);
    GunPenal->set_active(false);
    // Back to a shop that answers: no loading panel left over it, the bar empty again.
    loadcheck = false;
    loadingslider->set_value(0.0f);
    LoadingPanel->set_active(false);
}

void TruckShop::rank() {
    Shop->set_active(false);
    rankpanel->set_active(true);
}

void TruckShop::resume() {
    Shop->set_active(true);
    rankpanel->set_active(false);
}

void TruckShop::wait() { insuficientCash->set_active(false); }

void TruckShop::apply_values() {
    auto& store = engine::save_store();
    // Grants trucks 0 to 4, keys "Gun1" to "Gun5", without taking money.
    for (int i = 0; i < 5; ++i) store.set_int(ownership_key(i), 1);
}

void TruckShop::back() { engine::Engine::current().load_scene(scenes::ShopMainMenu); }

void TruckShop::gotomap() {
    engine::Engine::current().load_scene(scenes::ShopModeSelection);
    engine::Log::info("The cuurent player value:" + std::to_string(engine::save_store().get_int(keys::GunSelect)));
}

void TruckShop::back_to_main_menu() {
    LoadingPanel->set_active(true);
    engine::Engine::current().load_scene(scenes::MainMenu);
}

void TruckShop::moreapps() { engine::Platform::open_configured_url(moreAppsPage); }

// The strings are the names the content binds to, so they keep their spelling when a C++ member is
// renamed.
AT_REGISTER_AS(TruckShop, "GunSelection", s) {
    s.field("totalEarningTxt", &TruckShop::totalEarningTxt);
    s.field("GunPrice", &TruckShop::GunPrice);
    s.field("GunNameText", &TruckShop::GunNameText);
    s.field("playButton", &TruckShop::playButton);
    s.field("Lock", &TruckShop::Lock);
    s.field("BuyButton", &TruckShop::BuyButton);
    s.field("LoadingPanel", &TruckShop::LoadingPanel);
    s.field("insuficientCash", &TruckShop::insuficientCash);
    s.field("leftButton", &TruckShop::leftButton);
    s.field("rightButton", &TruckShop::rightButton);
    s.field("GunList", &TruckShop::GunList);
    s.field("GunsPrice", &TruckShop::GunsPrice);
    s.field("Specifications", &TruckShop::Specifications);
    s.field("FireAudioClip", &TruckShop::FireAudioClip);
    s.field("NameofGun", &TruckShop::NameofGun);
    s.field("loadingslider", &TruckShop::loadingslider);
    s.field("loadcheck", &TruckShop::loadcheck);
    s.field("loadingtext", &TruckShop::loadingtext);
    s.field("Shop", &TruckShop::Shop);
    s.field("GunPenal", &TruckShop::GunPenal);
    s.field("rankpanel", &TruckShop::rankpanel);
    s.field("Update_Check", &TruckShop::Update_Check);
    s.field("isLocked", &TruckShop::isLocked);
    s.field("vehicleindex", &TruckShop::vehicleindex);
    s.field("IsCoins", &TruckShop::IsCoins);
    s.field("source", &TruckShop::source);
    s.field("moreAppsPage", &TruckShop::moreAppsPage);
    s.field("inUseMark", &TruckShop::inUseMark);
    s.op("NextVehicle", &TruckShop::next_vehicle);
    s.op("PreviousVehicle", &TruckShop::previous_vehicle);
    s.op("SelectGun", &TruckShop::select_truck);
    s.op("Firesound", &TruckShop::play_sound);
    s.op("Play", &TruckShop::play);
    s.op("ShowDialogs", &TruckShop::show_dialogs);
    s.op("setLocks", &TruckShop::set_locks);
    s.op("LockFree", &TruckShop::lock_free);
    s.op("Loading", &TruckShop::loading);
    s.op("BuyGuns", &TruckShop::buy);
    s.op("nobuy", &TruckShop::nobuy);
    s.op("rank", &TruckShop::rank);
    s.op("resume", &TruckShop::resume);
    s.op("Wait", &TruckShop::wait);
    s.op("Set_Gun_Values", &TruckShop::apply_values);
    s.op("Back", &TruckShop::back);
    s.op("gotomap", &TruckShop::gotomap);
    s.op("Bact_To_MainMenu", &TruckShop::back_to_main_menu);
    s.op("moreapps", &TruckShop::moreapps);
}

}  // namespace game
