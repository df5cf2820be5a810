/*
 * Fires the entries in on_start when the behaviour starts, either at once or from a routine that
 * first waits `delay` seconds. `run` is also registered as an operation, so content can fire the
 * same entries again.
 */
#include "game/missions/StartCalls.h"

#include "game/state/Registration.h"
#include "engine/ui/UiListeners.h"

namespace game {

void StartCalls::start() {
    if (delay > 0)
        start_routine(after_delay());
    else
        run();
}

engine::Routine StartCalls::after_delay() {
    co_await engine::seconds(delay);
    run();
}

void StartCalls::run() { engine::run_listeners(on_start, *this, "on_start"); }

AT_REGISTER_AS(StartCalls, "StartCalls", s) {
    s.field("on_start", &StartCalls::on_start);
    s.field("delay", &StartCalls::delay);
    s.op("run", &StartCalls::run);
}

}  // namespace game
