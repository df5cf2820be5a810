/*
 * Runs the shop's vehicle carousel: browsing, buying with the saved money and starting the game
 * with the chosen vehicle. A step sets activeObjectIdx and raises Update_Check, and update() then
 * refreshes the money, the lock state and the buttons from the save store, which holds the real
 * ownership and balance. Play() loads the game scene only for an unlocked vehicle and otherwise
 * passes on to ShowDialogs(), which buys it or opens another panel. Loading() takes a slower way
 * to the same Play(), through a slider that update() fills.
 */
#include "game/shop/GunSelection.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/SceneNames.h"
#include "game/state/Keys.h"

#include <cmath>

namespace game {
namespace {

// Does no range check: callers test ownable() first or use a fixed range of indices.
std::string ownership_key(int index) { return std::string(keys::Gun[static_cast<std::size_t>(index)]); }

bool ownable(int index) { return index >= 0 && index < GunSelection::kOwnable; }

int money() { return engine::save_store().get_int(keys::TotalEarning); }

// The money box's own text size, read from the scene when the shop starts.
float money_font_size = 0;

// "$ " and the money, on one line of its box: an amount too wide for the box's text size (a
// large or hand-edited one) is shown smaller.
void show_money(engine::Text& label) {
    const std::string text = "$ " + std::to_string(money());
    label.set_text(text);
    // Starts again from the scene's size, because the shrinking below multiplies the current one.
    // Without this the text would get smaller with repeated refreshes and never grow back after
    // money is spent.
    if (money_font_size > 0) label.font_size = money_font_size;
    engine::Engine* engine = engine::Engine::current_or_null();
    engine::UiSystem* ui = engine ? engine->find_system<engine::UiSystem>() : nullptr;
    engine::UiBox box;
    // Without a UI system or a known box there is nothing to measure against, and the text keeps
    // the scene's size.
    if (!ui || !ui->box_of(label.node(), box)) return;
    const float width = ui->font().text_width(text, label.font_size, label.bold);
    // Text 250 wide at size 40 in a box 200 wide becomes 40 * 0.95 * 200 / 250 = 30.4, about 190
    // wide, which leaves a small margin.
    if (width > box.size().x && width > 0) label.font_size *= 0.95f * box.size().x / width;
}

}  // namespace

GunSelection* GunSelection::ins_Gun = nullptr;
// Static and not cleared in on_destroy(), so the browsed index outlives the shop component; the
// class state reset below puts it back to 0.
int GunSelection::activeObjectIdx = 0;
AT_CLASS_STATE_RESET(GunSelection) {
    GunSelection::ins_Gun = nullptr;
    GunSelection::activeObjectIdx = 0;
}

bool GunSelection::owned(int index) {
    return ownable(index) && engine::save_store().get_int(ownership_key(index)) == 1;
}

void GunSelection::awake() {
    // Vehicle 0 is granted each time the shop wakes, so the player owns at least one vehicle
    // before the locks are first worked out.
    engine::save_store().set_int(ownership_key(0), 1);
    source = node().find<engine::AudioSource>();  // a step before start-up still has its sound
}

void GunSelection::start() {
    IsCoins = false;
    ins_Gun = this;
    Update_Check = false;
    // Must come before the first show_money(), which may shrink the label; read later, a shrunken
    // size would pass for the scene's own.
    money_font_size = totalEarningTxt->font_size;
    show_money(*totalEarningTxt);
    engine::AudioListener::set_volume(1.0f);
    // The mission zones set the time scale to 0 when a level completes; the shop sets normal speed
    // whatever was left behind.
    engine::Time::set_time_scale(1.0);
    engine::Platform::keep_screen_awake(true);
    source = &node().get<engine::AudioSource>();
    source->volume = 10.0f;
    isLocked = false;
    setLocks();
    LockFree();
}

void GunSelection::on_destroy() {
    // Clears the pointer only if it is still this shop's, so a newer instance that has already
    // registered itself keeps its place.
    if (ins_Gun == this) ins_Gun = nullptr;
}

void GunSelection::update() {
    if (Update_Check) {
        show_money(*totalEarningTxt);
        setLocks();
        LockFree();
        Lock->set_active(isLocked);
        BuyButton->set_active(isLocked);
        playButton->set_active(!isLocked);
    }
    if (loadcheck) {
        // At 0.1 a second, an empty slider reaches 1 after about ten seconds.
        loadingslider->set_value(loadingslider->get_value() + static_cast<float>(engine::Time::delta_time()) * 0.1f);
        // Nearest whole percent, halves to even.
        const double percent = std::nearbyint(static_cast<double>(loadingslider->get_value()) * 100.0);
        // A value of 0.125 gives 12.5 and shows "12%", while 0.375 gives 37.5 and shows "38%".
        loadingtext->set_text(std::to_string(static_cast<long long>(percent)) + "%");
    }
    if (loadingslider->get_value() >= 1.0f) {
        loadcheck = false;
        Play();
    }
    Update_Check = false;
}

// Switches everything off before switching one entry on, so it works whatever was shown before.
// GunList, Specifications and GunsPrice all need an entry at activeObjectIdx.
void GunSelection::show_current() {
    for (auto& model : GunList) model->set_active(false);
    GunList[activeObjectIdx]->set_active(true);
    for (auto& panel : Specifications) panel->set_active(false);
    Specifications[activeObjectIdx]->set_active(true);
    GunPrice->set_text("$" + std::to_string(GunsPrice[activeObjectIdx]));
}

void GunSelection::NextVehicle() {
    ++vehicleindex;
    activeObjectIdx = vehicleindex;
    Update_Check = true;
    engine::Log::info("Current active obj" + std::to_string(activeObjectIdx));
    leftButton->interactable = true;
    const int last = static_cast<int>(GunList.size()) - 1;
    // A step beyond the end is pulled back before anything is indexed: with 10 vehicles, a step
    // from 9 gives 10 and is reset to 9. Arriving at the last one also disables the right button.
    if (vehicleindex >= last) {
        vehicleindex = activeObjectIdx = last;
        rightButton->interactable = false;
        Update_Check = true;
    }
    show_browsed();
}

void GunSelection::PreviousVehicle() {
    --vehicleindex;
    activeObjectIdx = vehicleindex;
    Update_Check = true;
    engine::Log::info("Current active obj" + std::to_string(activeObjectIdx));
    rightButton->interactable = true;
    // The mirror of the upper end: a step from 0 gives -1 and is reset to 0 before show_browsed()
    // indexes the lists.
    if (vehicleindex <= 0) {
        vehicleindex = activeObjectIdx = 0;
        leftButton->interactable = false;
        Update_Check = true;
    }
    show_browsed();
}

// After a step of the carousel: the browsed vehicle shown, heard and named, and remembered.
void GunSelection::show_browsed() {
    show_current();
    Firesound(vehicleindex);
    GunNameText->set_text(NameofGun[vehicleindex]);
    // Saved on each step, before any purchase, so this key holds the vehicle last looked at, which
    // may still be locked.
    engine::save_store().set_int(keys::GunSelect, activeObjectIdx);
    Update_Check = true;
}

// The id is not clamped as the carousel steps are, so it has to be a valid index into the lists.
void GunSelection::SelectGun(int id) {
    activeObjectIdx = id;
    show_current();
    GunNameText->set_text(NameofGun[id]);
    engine::save_store().set_int(keys::GunSelect, id);
}

void GunSelection::Firesound(int clip) {
    source->clip = FireAudioClip[clip];
    source->play();
}

void GunSelection::Play() {
    if (isLocked) {
        ShowDialogs();
        return;
    }
    LoadingPanel->set_active(true);
    // This key stores the index plus 2, so vehicle 0 is saved as 2 and vehicle 9 as 11, while
    // GunSelect stores the plain index. Code that reads either key has to keep them apart.
    const int chosen = activeObjectIdx + 2;
    engine::save_store().set_int(keys::GunKey, chosen);
    engine::Log::info("Gun selected :" + std::to_string(chosen));
    engine::Engine::current().load_scene(scenes::ShopGamePlay);
}

void GunSelection::ShowDialogs() {
    const int i = activeObjectIdx;
    auto& store = engine::save_store();
    // Vehicle 0 is left out because awake() grants it. Money equal to the price is enough, and the
    // ownership test keeps a vehicle from being paid for twice. With 7000 saved and a price of
    // 5000, 2000 remains.
    if (i >= 1 && i <= 9 && money() >= GunsPrice[i] && store.get_int(ownership_key(i)) == 0) {
        store.set_int(keys::TotalEarning, store.get_int(keys::TotalEarning) - GunsPrice[i]);
        store.set_int(ownership_key(i), 1);
        // The new balance and the unlocked buttons appear when update() next handles this flag.
        Update_Check = true;
        return;
    }
    // Reached when the money falls short, the vehicle is already owned or the index is outside 1
    // to 9.
    Shop->set_active(false);
    GunPenal->set_active(true);
    Update_Check = true;
}

void GunSelection::setLocks() {
    const int i = activeObjectIdx;
    isLocked = ownable(i) && engine::save_store().get_int(ownership_key(i)) == 0;
}

// start() and update() call this right after setLocks(), so its answer is the one that stands.
// They differ for an index that cannot be owned: setLocks() leaves it unlocked, this locks it.
void GunSelection::LockFree() {
    const int i = activeObjectIdx;
    isLocked = !(ownable(i) && engine::save_store().get_int(ownership_key(i)) == 1);
}

void GunSelection::Loading() {
    LoadingPanel->set_active(true);
    Shop->set_active(false);
    // From here update() moves the slider and calls Play() once it is full.
    loadcheck = true;
}

void GunSelection::BuyGuns() {
    Shop->set_active(false);
    GunPenal->set_active(true);
}

// Undoes BuyGuns(): the two swap the shop and the panel so that one replaces the other, as rank()
// and resume() do for the rank panel.
void GunSelection::nobuy() {
    Shop->set_active(true);
    GunPenal->set_active(false);
}

void GunSelection::rank() {
    Shop->set_active(false);
    rankpanel->set_active(true);
}

void GunSelection::resume() {
    Shop->set_active(true);
    rankpanel->set_active(false);
}

void GunSelection::Wait() { insuficientCash->set_active(false); }

// Marks vehicles 0 to 4 as owned without taking any money.
void GunSelection::Set_Gun_Values() {
    auto& store = engine::save_store();
    for (int i = 0; i < 5; ++i) store.set_int(ownership_key(i), 1);
}

void GunSelection::Back() { engine::Engine::current().load_scene(scenes::ShopMainMenu); }

void GunSelection::gotomap() {
    engine::Engine::current().load_scene(scenes::ShopModeSelection);
    engine::Log::info("The cuurent player value:" + std::to_string(engine::save_store().get_int(keys::GunSelect)));
}

void GunSelection::Bact_To_MainMenu() {
    LoadingPanel->set_active(true);
    engine::Engine::current().load_scene(scenes::MainMenu);
}

void GunSelection::moreapps() { engine::Platform::open_configured_url(moreAppsPage); }

// Working state is registered along with the scene references. start() overwrites isLocked,
// IsCoins and Update_Check, but vehicleindex and loadcheck keep whatever value they were given.
AT_REGISTER(GunSelection, s) {
    s.field("totalEarningTxt", &GunSelection::totalEarningTxt);
    s.field("GunPrice", &GunSelection::GunPrice);
    s.field("GunNameText", &GunSelection::GunNameText);
    s.field("playButton", &GunSelection::playButton);
    s.field("Lock", &GunSelection::Lock);
    s.field("BuyButton", &GunSelection::BuyButton);
    s.field("LoadingPanel", &GunSelection::LoadingPanel);
    s.field("insuficientCash", &GunSelection::insuficientCash);
    s.field("leftButton", &GunSelection::leftButton);
    s.field("rightButton", &GunSelection::rightButton);
    s.field("GunList", &GunSelection::GunList);
    s.field("GunsPrice", &GunSelection::GunsPrice);
    s.field("Specifications", &GunSelection::Specifications);
    s.field("FireAudioClip", &GunSelection::FireAudioClip);
    s.field("NameofGun", &GunSelection::NameofGun);
    s.field("loadingslider", &GunSelection::loadingslider);
    s.field("loadcheck", &GunSelection::loadcheck);
    s.field("loadingtext", &GunSelection::loadingtext);
    s.field("Shop", &GunSelection::Shop);
    s.field("GunPenal", &GunSelection::GunPenal);
    s.field("rankpanel", &GunSelection::rankpanel);
    s.field("Update_Check", &GunSelection::Update_Check);
    s.field("isLocked", &GunSelection::isLocked);
    s.field("vehicleindex", &GunSelection::vehicleindex);
    s.field("IsCoins", &GunSelection::IsCoins);
    s.field("source", &GunSelection::source);
    s.field("moreAppsPage", &GunSelection::moreAppsPage);
    s.op("NextVehicle", &GunSelection::NextVehicle);
    s.op("PreviousVehicle", &GunSelection::PreviousVehicle);
    s.op("SelectGun", &GunSelection::SelectGun);
    s.op("Firesound", &GunSelection::Firesound);
    s.op("Play", &GunSelection::Play);
    s.op("ShowDialogs", &GunSelection::ShowDialogs);
    s.op("setLocks", &GunSelection::setLocks);
    s.op("LockFree", &GunSelection::LockFree);
    s.op("Loading", &GunSelection::Loading);
    s.op("BuyGuns", &GunSelection::BuyGuns);
    s.op("nobuy", &GunSelection::nobuy);
    s.op("rank", &GunSelection::rank);
    s.op("resume", &GunSelection::resume);
    s.op("Wait", &GunSelection::Wait);
    s.op("Set_Gun_Values", &GunSelection::Set_Gun_Values);
    s.op("Back", &GunSelection::Back);
    s.op("gotomap", &GunSelection::gotomap);
    s.op("Bact_To_MainMenu", &GunSelection::Bact_To_MainMenu);
    s.op("moreapps", &GunSelection::moreapps);
}

}  // namespace game
