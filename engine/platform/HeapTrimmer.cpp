/*
 * After a frame is shown, decides whether the C library's heap should be trimmed: present() passes
 * the renderer's program count to due(), which keeps the counters and answers.
 */
#include "engine/platform/HeapTrimmer.h"

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

HeapTrimmer& HeapTrimmer::create(Engine& engine, Renderer& renderer) {
    HeapTrimmer& t = engine.system<HeapTrimmer>();
    t.renderer_ = &renderer;
    return t;
}

bool HeapTrimmer::due(int programs_built) {
    bool trim = false;
    if (programs_built != programs_seen_) {
        programs_seen_ = programs_built;
        again_in_frames_ = kAgainAfterFrames;
        trim = true;
    } else if (again_in_frames_ > 0 && --again_in_frames_ == 0) {
        // While this countdown runs, the test fails and the periodic count below still advances. A
        // build at frame 0 trims at 0, 30 and 150.
        trim = true;
    } else if (++frames_since_trim_ >= kEveryFrames) {
        trim = true;
    }
    if (trim) {
        frames_since_trim_ = 0;
        ++trims_;
    }
    return trim;
}

void HeapTrimmer::present() {
    if (!renderer_ || !renderer_->attached()) return;
    if (!due(renderer_->programs_built())) return;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace engine
