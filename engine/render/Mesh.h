#pragma once
// The primitive meshes every MeshRenderer draws. Each is a unit shape centred on the node's
// origin that the node's scale stretches; all fit the cube from -0.5 to 0.5:
//   box      1 x 1 x 1
//   sphere   diameter 1
//   cylinder diameter 1, height 1, axis Y
//   capsule  diameter 0.5, height 1 (ends included), axis Y
//   cone     base diameter 1 at y = -0.5, apex at y = +0.5
//   plane    1 x 1 in XZ at y = 0, facing +Y (one-sided)
//   wheel    a cylinder with its axis on X (diameter 1 in Y and Z, width 1 in X)
// Triangles wind so that cross(b - a, c - a) points along the outward normal.
#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class MeshKind : std::uint8_t { Box, Cylinder, Sphere, Capsule, Plane, Cone, Wheel, Count };
// Round shapes come in three levels of detail (segments around the axis x rings from pole to
// pole: 24 x 12, 12 x 6, 8 x 4), for what is large, middling and small on screen; shadows use
// the lowest. Boxes and planes are the same at every level.
enum class MeshDetail : std::uint8_t { Full, Medium, Low, Count };

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// "box", "cylinder", ... (as scene files name them); nullopt for an unknown name.
std::optional<MeshKind> mesh_kind_from_name(std::string_view name);
const char* mesh_kind_name(MeshKind kind);
MeshData build_mesh(MeshKind kind, MeshDetail detail = MeshDetail::Full);
// Radius of a sphere around the origin holding the unscaled mesh (for culling).
float mesh_bounding_radius(MeshKind kind);

}  // namespace engine
