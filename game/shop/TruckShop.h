#pragma once
// The truck shop (scene "Shop"): a carousel of vehicles, each with its model, details
// panel, name, price and sound. Locked vehicles are bought with the money in TotalEarning;
// an owned one can be played. Vehicle 0 is always owned; vehicles 1..9 are bought once and
// stay owned (Gun2 … Gun10). Finished levels raise TotalEarning (game/state/Earnings.h);
// purchases lower it. Money earned since the last visit counts up on the money text.
//
// The vehicle the shop works on (AppRun::shop_index) lives for the whole run of the app; start-up
// brings the carousel to it, so the screen always shows the truck that PLAY and BUY act on.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

class TruckShop : public engine::Behaviour {
public:
    static constexpr int kOwnable = 10;  // indexes 0..9 have ownership keys


    engine::Ref<engine::Text> totalEarningTxt;
    engine::Ref<engine::Text> GunPrice;
    engine::Ref<engine::Text> GunNameText;
    engine::Ref<engine::Node> playButton;
    engine::Ref<engine::Node> Lock;
    engine::Ref<engine::Node> BuyButton;
    engine::Ref<engine::Node> LoadingPanel;
    engine::Ref<engine::Node> insuficientCash;
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;
    engine::Array<engine::Ref<engine::Node>> GunList;
    engine::Array<int> GunsPrice;
    engine::Array<engine::Ref<engine::Node>> Specifications;
    engine::Array<std::string> FireAudioClip;
    engine::Array<std::string> NameofGun;
    engine::Ref<engine::Slider> loadingslider;
    bool loadcheck = false;
    engine::Ref<engine::Text> loadingtext;
    engine::Ref<engine::Node> Shop;
    engine::Ref<engine::Node> GunPenal;
    engine::Ref<engine::Node> rankpanel;
    bool Update_Check = false;
    bool isLocked = false;
    int vehicleindex = 0;
    bool IsCoins = false;
    engine::Ref<engine::AudioSource> source;
    std::string moreAppsPage = "shop_more_apps";
    engine::Ref<engine::Node> inUseMark;  // optional: shown while the truck on screen is the one in use  // the web page's name in content/config.json

    void awake() override;
    void start() override;
    void update() override;

    void next_vehicle();
    void previous_vehicle();
    void select_truck(int id);
    void play_sound(int clip);
    void play();
    void show_dialogs();
    void set_locks();
    void lock_free();
    void loading();
    void buy();
    void nobuy();
    void rank();
    void resume();
    void wait();
    void apply_values();
    void back();
    void gotomap();
    void back_to_main_menu();
    void moreapps();

    // Whether vehicle i is owned (0..9 with its key at 1).
    static bool owned(int index);

private:
    void show_current();
    void show_browsed();
    void show_chosen_on_start();
    void show_money();
    static constexpr double kCountUpSeconds = 1.5;
    int count_from_ = 0;
    double count_left_ = 0.0;
};

}  // namespace game
