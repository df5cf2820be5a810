#pragma once
// Time as scripts see it. One global time scale survives scene loads (default 1).
#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr double kFixedStep = 0.02;
    static constexpr double kMaxFrame = 0.3333;

    // Scaled frame time; the step length inside a physics step.
    static double delta_time();
    static double unscaled_delta_time();
    static double fixed_delta_time() { return kFixedStep; }
    // Scaled and unscaled time since the engine started.
    static double time();
    static double unscaled_time();
    static double time_scale();
    static void set_time_scale(double scale);
    static std::uint64_t frame_count();
    static bool in_physics_step();
};

}  // namespace engine
