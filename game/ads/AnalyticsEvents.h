#pragma once
// The log-analytics-event operation. Events are sent only while the app run's analytics
// switch (AppRun::analytics_on) is on: off when the app starts, on only once the analytics
// service has answered "available"; events raised before that are dropped, not queued.
#include <string>

namespace game {

// Sends one event with no parameters to the analytics service. Callers test
// app_run().analytics_on first, as the first step of their own operation.
void log_analytics_event(const std::string& name);

// A name followed by the decimal value of SelectedLevel, with no separator ("next4").
std::string with_level_number(const std::string& name);

}  // namespace game
