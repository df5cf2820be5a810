#pragma once
// Hands the allocator's free memory back to the system while a window is shown: building a
// GL program (and the driver's code for it, made at its first draws) leaves megabytes of the
// compiler's scratch memory free but kept by the allocator, and the driver's per-frame
// buffers leave free pages between them as they come and go. After the frame is shown: at
// once when the renderer built a program, again half a second later, and otherwise every two
// seconds (a trim takes about half a millisecond). Does nothing where the C library cannot
// trim (the web build).
#include "engine/core/System.h"

namespace engine {

class Engine;
class Renderer;

class HeapTrimmer : public System {
public:
    static constexpr int kAgainAfterFrames = 30;
    static constexpr int kEveryFrames = 120;

    // The engine's trimmer, watching its renderer.
    static HeapTrimmer& create(Engine& engine, Renderer& renderer);

    int order() const override { return 910; }  // after the renderer has shown the frame
    void present() override;

    // Whether this frame's present() would trim, from the programs the renderer has built so
    // far; counts the frame. present() calls it, then trims when it says so.
    bool due(int programs_built);
    int trims() const { return trims_; }

private:
    Renderer* renderer_ = nullptr;
    int programs_seen_ = 0;
    int again_in_frames_ = 0;
    int frames_since_trim_ = 0;
    int trims_ = 0;
};

}  // namespace engine
