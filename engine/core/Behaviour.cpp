/*
 * Forwards the script's routine and scheduled-call requests to the engine its node is attached to,
 * passing itself as the owner. Without an engine the stop, invoke and cancel calls do nothing, and
 * is_invoking() gives false.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

RoutineHandle Behaviour::start_routine(Routine routine) {
    Engine* e = node().engine();
    // A missing engine takes the same path as an inactive node: a warning and an empty handle.
    if (!e || !node().active_in_hierarchy()) {
        Log::warningf("routine of {} on \"{}\" not started: the node is inactive", type_name(), node().path());
        return {};
    }
    return e->start_routine(*this, std::move(routine));
}

void Behaviour::stop_routine(RoutineHandle handle) {
    if (Engine* e = node().engine()) e->stop_routine(handle);
}

void Behaviour::stop_all_routines() {
    if (Engine* e = node().engine()) e->stop_routines_of(*this);
}

void Behaviour::invoke(const std::string& operation, double seconds) {
    if (Engine* e = node().engine()) e->invoke(*this, operation, seconds);
}

void Behaviour::cancel_invoke(const std::string& operation) {
    if (Engine* e = node().engine()) e->cancel_invoke(*this, operation);
}

bool Behaviour::is_invoking(const std::string& operation) const {
    Engine* e = node().engine();
    // The null test comes first, so a detached node is simply not invoking.
    return e && e->is_invoking(*this, operation);
}

}  // namespace engine
