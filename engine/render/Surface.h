#pragma once
// Surfaces: small grey textures that the lit shaders multiply a mesh's colour by, so a road
// reads as worn asphalt and a fence as planks while every material keeps its own colour.
// They are made by the game at load from fixed seeds (the same texels on every run and every
// machine), tile seamlessly and are mipmapped. A MeshRenderer names its surface in content:
//   "surface": "asphalt" | "grass" | "dirt" | "wood" | "roof" | "water"   (none by default)
// Texture coordinates come from the mesh's own scaled axes (metres along the face), so a
// texture sticks to a moving truck and keeps its size on a stretched box.
#include "engine/core/Registry.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class Surface : std::uint8_t { None, Asphalt, Grass, Dirt, Wood, Roof, Water, Count };

constexpr int kSurfaceTextureSize = 128;  // texels on a side of each surface
constexpr int kSurfaceLayers = static_cast<int>(Surface::Count) - 1;

std::optional<Surface> surface_from_name(std::string_view name);
const char* surface_name(Surface surface);
// Metres of the surface that one repeat of its texture covers.
float surface_repeat_metres(Surface surface);

// The texels of one surface (kSurfaceTextureSize squared, row by row): 128 is the material's
// own colour, darker and lighter values darken and lighten it (the shader maps t to 0.5 + t).
std::vector<std::uint8_t> surface_texels(Surface surface);

template <>
Surface decode_value<Surface>(const Json& j);

}  // namespace engine
