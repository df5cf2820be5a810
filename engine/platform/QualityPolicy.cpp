/*
 * Picks the starting render quality: a valid name in the environment wins, otherwise the count of
 * usable cores decides.
 */
#include "engine/platform/QualityPolicy.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

RenderQuality quality_for_cores(int cores) {
    if (cores <= 2) return RenderQuality::Low;
    if (cores <= 4) return RenderQuality::Medium;
    return RenderQuality::High;
}

int usable_cores() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
    // taskset and container limits show in the affinity mask, not in the hardware count.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
    // hardware_concurrency() may return 0 when the count is unknown, so 1 is the floor.
    return std::max(cores, 1);
}

RenderQuality default_render_quality() {
    // An empty variable counts as unset; an unknown name is logged and falls through to the core
    // count.
    if (const char* env = std::getenv("AT_RENDER_QUALITY"); env && *env) {
        if (auto q = Renderer::quality_from_name(env)) return *q;
        Log::warningf("AT_RENDER_QUALITY={}: not low, medium or high", env);
    }
    return quality_for_cores(usable_cores());
}

}  // namespace engine
