#pragma once
// The ad kit's switches and the log-analytics-event operation. The analytics switch is off
// when the app starts and comes on only once the analytics service has answered "available";
// events raised before that are dropped, not queued. The banner and interstitial switches
// start on; the kit's configuration may clear them.
#include <string>

namespace game {

class AdSwitches {
public:
    static bool analytics;    // events are sent
    static bool banner;       // banners are shown
    static bool full_screen;  // interstitials are shown
};

// Sends one event with no parameters to the analytics service. Callers test
// AdSwitches::analytics first, as the first step of their own operation.
void log_analytics_event(const std::string& name);

// A name followed by the decimal value of SelectedLevel, with no separator ("next4").
std::string with_level_number(const std::string& name);

}  // namespace game
