#pragma once
// What the game remembers for one run of the app and never saves: a fresh launch starts from
// these defaults, and a scene load keeps them. Everything of this kind lives here, so the
// reset for a fresh launch (tests, scenario runs) is this one struct's.
namespace game {

struct AppRun {
    // The helicopter level chosen on its level screen, 0-based; the missions play it mod 5.
    int heli_level_index = 4;
    // The consent splash ran once already: later visits of its scene go straight on.
    bool splash_shown = false;
    // The interstitial of the way back to the main menu skips its first time.
    bool back_to_menu_seen = false;

    // The vehicle carousel of the mode selection: browse index (0..6), the entry shown by the
    // last browse, and whether its select button was pressed.
    int carousel_index = 0;
    int carousel_shown = 0;
    bool carousel_selected = false;

    // The truck shop's browse index: the truck shown when the shop opens again.
    int shop_index = 0;

    // The herd mission's counters (HerdMission is their one writer): animals of the herd in the
    // level played last (levels outside 1 to 10 keep it), animals counted into the pen so far,
    // and the index of the animal the player walks now. Each level's set-up starts the last
    // two from 0 again.
    int herd_size = 0;
    int herd_counted = 0;
    int herd_walking = 0;
    // A herd level's LEVELS button asked for the herd level screen (taken by the next
    // "LevelSelection").
    bool herd_level_screen_requested = false;

    // The ad kit's switches: analytics events are sent (off until the analytics service has
    // answered "available"), banners and interstitials are shown (the kit's configuration may
    // clear them).
    bool analytics_on = false;
    bool banners_on = true;
    bool interstitials_on = true;
    // An ad hook found no ad facade and said so in the log (once per run).
    bool no_ad_facade_reported = false;

    // The play-time countdown counts (shared by all of them; true until one starts up).
    bool play_time_counting = true;
    // The elapsed clock's fail step is armed (shared by all of them).
    bool elapsed_fail_armed = false;
};

// This run's state.
AppRun& app_run();

}  // namespace game
