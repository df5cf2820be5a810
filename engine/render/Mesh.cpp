/*
 * Builds the primitive shapes as indexed triangles with unit normals. build_mesh picks the segment
 * and ring counts, then one add_ function fills a Builder: round shapes hand profile strips to
 * lathe, while boxes and planes place their quads directly. Builder::triangle settles the winding
 * from the normals, so corners may run either way round. Separate strips share no vertices, which
 * keeps edges such as a cylinder's rim sharp. Indices are 16-bit, so a mesh must stay within 65536
 * vertices; the full sphere has 13 x 25 = 325.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Round shapes: segments around the axis and rings from pole to pole, per detail level.
struct Detail {
    int segments;
    int rings;
};
// Indexed by MeshDetail, so the order must match that enum. Ring counts stay even because a
// capsule gives half of them to each end.
constexpr Detail kDetails[] = {{24, 12}, {12, 6}, {8, 4}};

struct Builder {
    MeshData mesh;
    int segments = 24;
    int rings = 12;

    std::uint16_t vertex(glm::vec3 p, glm::vec3 n) {
        mesh.vertices.push_back({p, glm::normalize(n)});
        return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
    }
    // Adds a triangle wound so that it faces along its vertices' normals; drops degenerate ones
    // (the collapsed quads at poles and cap centres).
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const auto& va = mesh.vertices[a];
        const auto& vb = mesh.vertices[b];
        const auto& vc = mesh.vertices[c];
        const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        // Compared with a small bound, not zero: cos(pi / 2) in float is not exactly 0, so the
        // vertices at a pole only nearly coincide.
        if (glm::dot(face, face) < 1e-12f) return;
        // For the plane, corners (-0.5, 0, -0.5), (0.5, 0, -0.5), (0.5, 0, 0.5) give face (0, -1,
        // 0), against the summed normals (0, 3, 0), so b and c trade places.
        if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    // Corners must follow the outline, in either direction, because the split runs from a to c.
    void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
};

// A point of a profile revolved around Y: radius, height and the normal in (radial, y).
struct ProfilePoint {
    float r, y, nr, ny;
};

// Revolves a strip of profile points around the Y axis; consecutive points are joined.
void lathe(Builder& b, const std::vector<ProfilePoint>& strip) {
    const auto first = static_cast<std::uint16_t>(b.mesh.vertices.size());
    for (const ProfilePoint& p : strip) {
        // Runs up to and including segments: the last column repeats the place of the first, so
        // the joining loop can use j + 1 without wrapping. With 24 segments a ring holds 25
        // vertices, and ring 1, segment 0 is first + 25.
        for (int j = 0; j <= b.segments; ++j) {
            const float t = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(b.segments);
            const float c = std::cos(t), s = std::sin(t);
            b.vertex({p.r * c, p.y, p.r * s}, {p.nr * c, p.ny, p.nr * s});
        }
    }
    const int row = b.segments + 1;
    for (std::size_t i = 0; i + 1 < strip.size(); ++i) {
        for (int j = 0; j < b.segments; ++j) {
            const auto at = [&](std::size_t ring, int seg) {
                return static_cast<std::uint16_t>(first + ring * static_cast<std::size_t>(row) +
                                                  static_cast<std::size_t>(seg));
            };
            b.quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        }
    }
}

void add_box(Builder& b) {
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            glm::vec3 u(0.0f), v(0.0f);
            // u and v lie along the other two axes; for axis 2 (Z) they are X and Y. Each face has
            // its own four vertices, 24 in all, so that normals stay flat.
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            const glm::vec3 c = n * 0.5f;
            const auto i0 = b.vertex(c - u - v, n);
            const auto i1 = b.vertex(c + u - v, n);
            const auto i2 = b.vertex(c + u + v, n);
            const auto i3 = b.vertex(c - u + v, n);
            b.quad(i0, i1, i2, i3);
        }
    }
}

void add_cylinder(Builder& b) {
    lathe(b, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}});
    lathe(b, {{0.5f, 0.5f, 0, 1}, {0.0f, 0.5f, 0, 1}});
    lathe(b, {{0.0f, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}});
}

// Half-circle arcs of radius r around (0, centre_y), from angle a0 to a1 (radians, 0 = equator).
void arc(std::vector<ProfilePoint>& out, float r, float centre_y, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({r * std::cos(a), centre_y + r * std::sin(a), std::cos(a), std::sin(a)});
    }
}

void add_sphere(Builder& b) {
    std::vector<ProfilePoint> strip;
    arc(strip, 0.5f, 0.0f, -kPi / 2, kPi / 2, b.rings);
    lathe(b, strip);
}

void add_capsule(Builder& b) {
    std::vector<ProfilePoint> strip;
    // Each arc has its equator, radius 0.25, on the side facing the other arc. lathe joins those
    // two rings, at y = -0.25 and 0.25, into the straight side.
    arc(strip, 0.25f, -0.25f, -kPi / 2, 0.0f, b.rings / 2);
    arc(strip, 0.25f, 0.25f, 0.0f, kPi / 2, b.rings / 2);
    lathe(b, strip);
}

void add_cone(Builder& b) {
    // The side rises 1 over a run of 0.5, so its normal leans up by atan(0.5).
    const glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
    lathe(b, {{0.5f, -0.5f, n.x, n.y}, {0.0f, 0.5f, n.x, n.y}});
    lathe(b, {{0.0f, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}});
}

void add_plane(Builder& b) {
    const glm::vec3 n(0, 1, 0);
    const auto i0 = b.vertex({-0.5f, 0, -0.5f}, n);
    const auto i1 = b.vertex({0.5f, 0, -0.5f}, n);
    const auto i2 = b.vertex({0.5f, 0, 0.5f}, n);
    const auto i3 = b.vertex({-0.5f, 0, 0.5f}, n);
    b.quad(i0, i1, i2, i3);
}

// In MeshKind order, since the index is cast to the enum and back. A kind added without a name
// here would leave a null entry, which the name comparison cannot take.
constexpr std::array<const char*, static_cast<std::size_t>(MeshKind::Count)> kNames = {
    "box", "cylinder", "sphere", "capsule", "plane", "cone", "wheel"};

}  // namespace

std::optional<MeshKind> mesh_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<MeshKind>(i);
    return std::nullopt;
}

const char* mesh_kind_name(MeshKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kNames.size() ? kNames[i] : "?";
}

MeshData build_mesh(MeshKind kind, MeshDetail detail) {
    Builder b;
    const Detail& d = kDetails[static_cast<std::size_t>(detail)];
    b.segments = d.segments;
    b.rings = d.rings;
    switch (kind) {
        case MeshKind::Box:
            add_box(b);
            break;
        case MeshKind::Cylinder:
            add_cylinder(b);
            break;
        case MeshKind::Sphere:
            add_sphere(b);
            break;
        case MeshKind::Capsule:
            add_capsule(b);
            break;
        case MeshKind::Plane:
            add_plane(b);
            break;
        case MeshKind::Cone:
            add_cone(b);
            break;
        case MeshKind::Wheel:
            // A cylinder turned so that its axis runs along X: (x, y, z) -> (y, -x, z).
            add_cylinder(b);
            // This is a rotation, not a mirroring, so the winding already chosen stays right. The
            // cap at y = 0.5 ends up at x = 0.5.
            for (MeshVertex& v : b.mesh.vertices) {
                v.position = {v.position.y, -v.position.x, v.position.z};
                v.normal = {v.normal.y, -v.normal.x, v.normal.z};
            }
            break;
        case MeshKind::Count:
            break;
    }
    // A member of a local is not moved implicitly on return; without std::move both vectors would
    // be copied.
    return std::move(b.mesh);
}

float mesh_bounding_radius(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            // Centre to corner is sqrt(0.75) = 0.86603. The radii here are rounded up so that the
            // sphere never cuts into the mesh.
            return 0.8661f;
        case MeshKind::Sphere:
        case MeshKind::Capsule:
            return 0.5001f;
        default:
            // The farthest point is a rim or a plane's corner, at sqrt(0.5 * 0.5 + 0.5 * 0.5) =
            // 0.70711.
            return 0.7072f;
    }
}

}  // namespace engine
