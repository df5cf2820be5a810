/*
 * Forwards the static time calls to the current engine, which holds the clock, the scale and the
 * frame count; nothing is stored here, and the engine is looked up anew on each call.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

double Time::delta_time() { return Engine::current().delta_time(); }
double Time::unscaled_delta_time() { return Engine::current().unscaled_delta_time(); }
double Time::time() { return Engine::current().time(); }
double Time::unscaled_time() { return Engine::current().unscaled_time(); }
double Time::time_scale() { return Engine::current().time_scale(); }
void Time::set_time_scale(double scale) { Engine::current().set_time_scale(scale); }
std::uint64_t Time::frame_count() { return Engine::current().frame_count(); }
bool Time::in_physics_step() { return Engine::current().in_physics_step(); }

}  // namespace engine
