#pragma once
// Behaviour: the base of scene scripts. Adds routines and scheduled calls by name.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {

class Behaviour : public Component {
public:
    // Runs the routine at once up to its first wait. A routine on an inactive node does not start.
    RoutineHandle start_routine(Routine routine);
    void stop_routine(RoutineHandle handle);
    void stop_all_routines();
    // Runs the operation registered under that name after that much scaled time.
    void invoke(const std::string& operation, double seconds);
    void cancel_invoke(const std::string& operation);
    bool is_invoking(const std::string& operation) const;
};

}  // namespace engine
