#pragma once
// Class-wide (static) state of scripts lives for the run of the process. Each such class
// registers a reset here so that tests and scenario runs start from a fresh launch.
#include <functional>

namespace engine {

class ClassState {
public:
    static bool add_reset(std::function<void()> reset);
    static void reset_all();
};

}  // namespace engine

// Registers a reset for a class's static state: AT_CLASS_STATE_RESET(GameManager) { count = 0; }
#define AT_CLASS_STATE_RESET(Name)                                                                 \
    static void at_reset_##Name();                                                                 \
    [[maybe_unused]] static const bool at_reset_registered_##Name = ::engine::ClassState::add_reset(&at_reset_##Name); \
    static void at_reset_##Name()
