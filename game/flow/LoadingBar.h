#pragma once
// The loading displays of the scene flow.
//
// progress_bar_load: a background load behind a progress bar. The bar grows with scaled
// frame time and the new scene is let in only once the load is ready (progress 0.9) and the
// bar is exactly full, so a player always sees the bar reach 100%, for at least 1 /
// fill_per_second seconds. Nothing times it out: a load that never gets ready keeps the
// full bar up.
//
// timed_bar_frame: one frame of a bar that only measures time (no background load); the
// caller loads its scene at once when the bar reports full.
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

namespace game {

// A bar value as a whole percentage: value × scale rounded half away from zero ("F0").
long long rounded_percent(float bar_value, float scale = 100.0f);

// "<size=35>{0}%</size>" with {0} the bar value as a whole percentage.
std::string progress_label(float bar_value);

// The routine: waits a frame, starts the held background load of `scene` (logs "Pro :" and
// its progress), then every frame until the load is done: grows the bar by scaled frame time
// × fill_per_second, writes the label, runs each_frame, and allows activation when the load
// is ready and the bar is full. The references are the owner's fields, read each frame.
engine::Routine progress_bar_load(const engine::Ref<engine::Slider>& bar, const engine::Ref<engine::Text>& label,
                                  std::string scene, float fill_per_second, std::function<void()> each_frame = {});

// One frame of a timed bar: while loadcheck is set the bar grows by scaled frame time × 0.1
// and the label becomes the bar value × label_scale, rounded, then "%". Whether or not it is
// set, a bar at 1 or more clears loadcheck and returns true: the caller then finishes.
bool timed_bar_frame(bool& loadcheck, const engine::Ref<engine::Slider>& bar, const engine::Ref<engine::Text>& label,
                     float label_scale);

}  // namespace game
