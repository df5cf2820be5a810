/*
 * Simulates frames for the trimmer without a renderer: one helper spells out the program count on
 * each frame, another feeds those counts to a trimmer and collects the frames where a trim is due,
 * and a table compares them with the expected frames.
 */
#include "engine/platform/HeapTrimmer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::HeapTrimmer;

// Frames (from 1) on which the trimmer gives free heap back, given the renderer's count of
// built programs on each frame.
std::vector<int> trimmed_frames(const std::vector<int>& programs_by_frame) {
    HeapTrimmer t;
    std::vector<int> frames;
    // One call per frame, in order, since the trimmer carries state between calls; index 0 is
    // reported as frame 1.
    for (std::size_t i = 0; i < programs_by_frame.size(); ++i)
        if (t.due(programs_by_frame[i])) frames.push_back(static_cast<int>(i) + 1);
    return frames;
}

std::vector<int> programs(int frames, std::vector<std::pair<int, int>> built_at) {
    std::vector<int> out(static_cast<std::size_t>(frames), 0);
    // Each count holds to the end until a later pair overwrites it, so pairs go in ascending frame
    // order: {1, 2}, {10, 3} gives 2 on frames 1 to 9, then 3.
    for (auto [frame, count] : built_at)
        for (int f = frame; f <= frames; ++f) out[static_cast<std::size_t>(f - 1)] = count;
    return out;
}

TEST(HeapTrimmer, TrimsAfterBuildsAgainLaterAndOnASteadyBeat) {
    const int again = HeapTrimmer::kAgainAfterFrames, every = HeapTrimmer::kEveryFrames;
    struct Case {
        const char* what;
        std::vector<int> programs_by_frame;
        std::vector<int> expected;
    };
    // The third case expects no trim at 1 + again, because the build on frame 10 moves it to 10 +
    // again.
    const Case cases[] = {
        {"nothing built: only the steady beat", programs(2 * every, {}), {every, 2 * every}},
        {"a build trims at once and again later", programs(every, {{1, 2}}), {1, 1 + again}},
        {"a second build restarts the later trim", programs(every, {{1, 2}, {10, 3}}), {1, 10, 10 + again}},
        {"the beat counts from the last trim", programs(1 + again + every, {{1, 1}}), {1, 1 + again, 1 + again + every}},
    };
    for (const Case& c : cases) EXPECT_EQ(trimmed_frames(c.programs_by_frame), c.expected) << c.what;
}

}  // namespace
