// The surfaces' textures: made the same on every run, seamless where they repeat, centred on
// the material's own colour, and each with the pattern that names it.
#include "engine/render/Surface.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace engine;

namespace {

constexpr int N = kSurfaceTextureSize;

struct Texels {
    std::vector<std::uint8_t> t;
    int at(int x, int y) const { return t[static_cast<std::size_t>(((y % N) + N) % N) * N + ((x % N) + N) % N]; }
    double mean() const { return std::accumulate(t.begin(), t.end(), 0.0) / static_cast<double>(t.size()); }
    double spread() const {
        const double m = mean();
        double s = 0;
        for (int v : t) s += (v - m) * (v - m);
        return std::sqrt(s / static_cast<double>(t.size()));
    }
    double row_mean(int y) const {
        double s = 0;
        for (int x = 0; x < N; ++x) s += at(x, y);
        return s / N;
    }
    // Mean step between neighbours along x, over columns [x0, x0 + 1) pairs of every row.
    double step_across(int x0) const {
        double s = 0;
        for (int y = 0; y < N; ++y) s += std::abs(at(x0 + 1, y) - at(x0, y));
        return s / N;
    }
    double step_down(int y0) const {
        double s = 0;
        for (int x = 0; x < N; ++x) s += std::abs(at(x, y0 + 1) - at(x, y0));
        return s / N;
    }
};

Texels texels(Surface s) { return {surface_texels(s)}; }

const Surface kAll[] = {Surface::Asphalt, Surface::Grass, Surface::Dirt, Surface::Wood, Surface::Roof, Surface::Water};

}  // namespace

TEST(SurfaceTextures, AreTheSameEveryTimeCentredOnTheColourAndSeamless) {
    for (Surface s : kAll) {
        SCOPED_TRACE(surface_name(s));
        const Texels a = texels(s), b = texels(s);
        ASSERT_EQ(a.t.size(), static_cast<std::size_t>(N) * N);
        EXPECT_EQ(a.t, b.t) << "made from a fixed seed";
        // 128 is the material's colour: on average a surface neither darkens nor lightens it.
        EXPECT_NEAR(a.mean(), 128, 14);
        // Visible but never so strong that the colour is lost.
        EXPECT_GT(a.spread(), 6);
        EXPECT_LT(a.spread(), 48);
        // Across the edges where the texture repeats, neighbours differ no more than inside: for
        // the noisy surfaces than on average, for planks and tiles (whose rows end in a gap or a
        // joint, by design) than at the same place of their pattern in the middle.
        const bool patterned = s == Surface::Wood || s == Surface::Roof;
        double inside_x = 0, inside_y = 0;
        for (int i = 8; i < N - 8; i += 8) inside_x += a.step_across(i), inside_y += a.step_down(i);
        inside_x = patterned ? a.step_across(N / 2 - 1) : inside_x / ((N - 16) / 8.0);
        inside_y = patterned ? a.step_down(N / 2 - 1) : inside_y / ((N - 16) / 8.0);
        EXPECT_LT(a.step_across(N - 1), inside_x * 1.6 + 3) << "the seam left to right";
        EXPECT_LT(a.step_down(N - 1), inside_y * 1.6 + 3) << "the seam top to bottom";
    }
    EXPECT_TRUE(surface_texels(Surface::None).empty());
}

TEST(SurfaceTextures, PlanksAndTilesHaveTheirGapsAndTheRestDiffer) {
    // Wood: four planks with a dark gap between them.
    const Texels wood = texels(Surface::Wood);
    for (int plank = 0; plank < 4; ++plank) {
        const int gap = plank * N / 4;
        EXPECT_LT(wood.row_mean(gap), wood.row_mean(gap + N / 8) - 30) << "plank " << plank;
    }
    // Roof: rows of tiles, each darker at its lower edge where the next row overlaps it.
    const Texels roof = texels(Surface::Roof);
    for (int row = 0; row < N / 16; ++row)
        EXPECT_LT(roof.row_mean(row * 16 + 15), roof.row_mean(row * 16 + 2) - 30) << "row " << row;
    // No two surfaces share their texels.
    for (Surface a : kAll)
        for (Surface b : kAll)
            if (a < b) {
                EXPECT_NE(surface_texels(a), surface_texels(b)) << surface_name(a) << " " << surface_name(b);
            }
}

TEST(SurfaceNames, ReadFromContentAndUnknownOnesRefused) {
    for (Surface s : kAll) EXPECT_EQ(decode_value<Surface>(Json(surface_name(s))), s);
    EXPECT_EQ(decode_value<Surface>(Json("none")), Surface::None);
    EXPECT_THROW(decode_value<Surface>(Json("marble")), FieldValueError);
    EXPECT_THROW(decode_value<Surface>(Json(3)), FieldValueError);
}
