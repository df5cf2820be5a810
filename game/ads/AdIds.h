#pragma once
// The ad kit's switches and the log-analytics-event operation. The analytics switch is off
// when the app starts and comes on only once the analytics service has answered "available";
// events raised before that are dropped, not queued. The banner and interstitial switches
// start on; the kit's configuration may clear them.
#include <string>

namespace game {

class AdIds {
public:
    static bool Check_Analytics;
    static bool Check_Banner;
    static bool Check_FullScreen;
};

// Sends one event with no parameters to the analytics service. Callers test
// AdIds::Check_Analytics first, as the first step of their own operation.
void LogAnalyticsEvent(const std::string& name);

// A name followed by the decimal value of SelectedLevel, with no separator ("next4").
std::string with_level_number(const std::string& name);

}  // namespace game
