#include "engine/render/Surface.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

constexpr int N = kSurfaceTextureSize;

constexpr std::array<const char*, static_cast<std::size_t>(Surface::Count)> kNames = {
    "", "asphalt", "grass", "dirt", "wood", "roof", "water"};

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}
float unit(std::uint32_t x, std::uint32_t y, std::uint32_t seed) { return static_cast<float>(hash(x, y, seed) & 0xffffu) / 65535.0f; }

// Value noise that repeats every `cells` lattice cells across the texture, so it tiles.
float noise(float u, float v, int cells_x, int cells_y, std::uint32_t seed) {
    const float x = u * static_cast<float>(cells_x), y = v * static_cast<float>(cells_y);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    const auto wrap = [](int i, int n) { return static_cast<std::uint32_t>(((i % n) + n) % n); };
    const auto at = [&](int dx, int dy) { return unit(wrap(ix + dx, cells_x), wrap(iy + dy, cells_y), seed); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return a + (b - a) * sy;  // 0..1
}
// Octaves from `cells` up, each half as strong: -0.5..0.5 about.
float fbm(float u, float v, int cells, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += (noise(u, v, cells << o, cells << o, seed + static_cast<std::uint32_t>(o) * 101u) - 0.5f) * amp;
        total += amp;
        amp *= 0.5f;
    }
    return sum / total;
}

// Fine grain with darker patches, bright aggregate and a few thin cracks.
float asphalt(float u, float v, int x, int y) {
    float t = 0.5f + 0.22f * fbm(u, v, 4, 2, 11) + 0.16f * (unit(x, y, 12) - 0.5f);
    if (unit(x, y, 13) > 0.985f) t += 0.16f;  // aggregate catching the light
    // Cracks: where a low noise crosses its middle, thinly.
    const float c = noise(u, v, 6, 6, 14) - 0.5f + 0.08f * (noise(u, v, 24, 24, 15) - 0.5f);
    if (std::abs(c) < 0.012f && noise(u, v, 3, 3, 16) > 0.55f) t -= 0.18f;
    return t;
}
// Clumps of lighter and darker grass with bright blade tips.
float grass(float u, float v, int x, int y) {
    float t = 0.5f + 0.26f * fbm(u, v, 8, 3, 21) + 0.12f * (unit(x, y, 22) - 0.5f);
    if (unit(x, y, 23) > 0.97f) t += 0.14f;
    return t;
}
// Broad damp and dry patches, ruts and pebbles.
float dirt(float u, float v, int x, int y) {
    float t = 0.5f + 0.28f * fbm(u, v, 4, 3, 31) + 0.1f * (unit(x, y, 32) - 0.5f);
    const float pebble = noise(u, v, 32, 32, 33);
    if (pebble > 0.86f) t += 0.16f * (pebble - 0.86f) / 0.14f;
    if (pebble < 0.1f) t -= 0.1f;
    return t;
}
// Four planks across v, grain along u, a dark gap between planks, each plank its own shade.
float wood(float u, float v, int, int y) {
    constexpr int kPlanks = 4;
    const int plank = y * kPlanks / N;
    const int in_plank = y % (N / kPlanks);
    float t = 0.5f + 0.1f * (unit(static_cast<std::uint32_t>(plank), 0, 41) - 0.5f);
    // Grain: noise stretched along the plank, offset per plank.
    const float g = noise(u + 0.37f * static_cast<float>(plank), v, 2, 48, 42) - 0.5f;
    t += 0.2f * g + 0.08f * (noise(u, v, 8, 64, 43) - 0.5f);
    // A knot in some planks.
    const float kx = unit(static_cast<std::uint32_t>(plank), 1, 44), ky = (static_cast<float>(plank) + 0.5f) / kPlanks;
    float du = std::abs(u - kx);
    du = std::min(du, 1 - du);
    const float d = std::hypot(du * 3.0f, (v - ky) * 6.0f);
    if (plank % 2 == 0 && d < 0.12f) t -= 0.2f * (1 - d / 0.12f);
    if (in_plank < 2) t -= 0.3f;  // the gap
    else if (in_plank < 3) t += 0.06f;  // the lit edge beside it
    return t;
}
// Rows of tiles, every other row half a tile along; each tile darker towards its lower edge,
// where the next row overlaps it.
float roof(float u, float v, int x, int y) {
    constexpr int kTile = 16;
    const int row = y / kTile;
    const int shifted = (x + (row % 2) * kTile / 2) % N;
    const int col = shifted / kTile;
    const float down = static_cast<float>(y % kTile) / kTile;        // 0 at a tile's top
    const float across = static_cast<float>(shifted % kTile) / kTile;  // 0 at its left edge
    float t = 0.58f - 0.22f * down * down;
    t += 0.1f * (unit(static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row), 51) - 0.5f);
    if (across < 0.07f) t -= 0.16f;  // joint between tiles
    if (y % kTile == kTile - 1) t -= 0.2f;
    t += 0.06f * fbm(u, v, 8, 2, 52);
    return t;
}
// Soft ripples: crossing waves and noise; the shader slides two copies over each other.
float water(float u, float v, int, int) {
    constexpr float kTau = 6.2831853f;
    float t = 0.5f + 0.08f * std::sin(kTau * (3 * u + 2 * v)) + 0.07f * std::sin(kTau * (-2 * u + 5 * v));
    t += 0.2f * fbm(u, v, 8, 2, 61);
    const float crest = noise(u, v, 16, 16, 62);
    if (crest > 0.78f) t += 0.3f * (crest - 0.78f) / 0.22f;
    return t;
}

}  // namespace

std::optional<Surface> surface_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<Surface>(i);
    if (name == "none") return Surface::None;
    return std::nullopt;
}

const char* surface_name(Surface surface) {
    const auto i = static_cast<std::size_t>(surface);
    return i < kNames.size() && i > 0 ? kNames[i] : "none";
}

float surface_repeat_metres(Surface surface) {
    switch (surface) {
        case Surface::Asphalt: return 6.0f;
        case Surface::Grass: return 7.0f;
        case Surface::Dirt: return 6.0f;
        case Surface::Wood: return 1.6f;  // planks 0.4 m wide
        case Surface::Roof: return 3.0f;  // tiles 0.375 m
        case Surface::Water: return 9.0f;
        default: return 1.0f;
    }
}

std::vector<std::uint8_t> surface_texels(Surface surface) {
    std::vector<std::uint8_t> out;
    if (surface == Surface::None || surface == Surface::Count) return out;
    out.resize(static_cast<std::size_t>(N) * N);
    float (*fn)(float, float, int, int) = nullptr;
    switch (surface) {
        case Surface::Asphalt: fn = asphalt; break;
        case Surface::Grass: fn = grass; break;
        case Surface::Dirt: fn = dirt; break;
        case Surface::Wood: fn = wood; break;
        case Surface::Roof: fn = roof; break;
        default: fn = water; break;
    }
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float t = fn((static_cast<float>(x) + 0.5f) / N, (static_cast<float>(y) + 0.5f) / N, x, y);
            out[static_cast<std::size_t>(y) * N + x] = static_cast<std::uint8_t>(std::lround(std::clamp(t, 0.0f, 1.0f) * 255.0f));
        }
    return out;
}

template <>
Surface decode_value<Surface>(const Json& j) {
    if (!j.is_string()) throw FieldValueError("expected a surface name, found " + j.dump());
    if (auto s = surface_from_name(j.get<std::string>())) return *s;
    throw FieldValueError("unknown surface " + j.dump() + " (asphalt, grass, dirt, wood, roof, water or none)");
}

}  // namespace engine
