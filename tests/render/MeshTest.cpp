#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

struct Case {
    MeshKind kind;
    const char* name;
    glm::vec3 extent;  // half size of the bounding box
};

const Case kCases[] = {
    {MeshKind::Box, "box", {0.5f, 0.5f, 0.5f}},       {MeshKind::Cylinder, "cylinder", {0.5f, 0.5f, 0.5f}},
    {MeshKind::Sphere, "sphere", {0.5f, 0.5f, 0.5f}}, {MeshKind::Capsule, "capsule", {0.25f, 0.5f, 0.25f}},
    {MeshKind::Plane, "plane", {0.5f, 0.0f, 0.5f}},   {MeshKind::Cone, "cone", {0.5f, 0.5f, 0.5f}},
    {MeshKind::Wheel, "wheel", {0.5f, 0.5f, 0.5f}},
};

}  // namespace

// Each primitive is the unit shape the scene files expect: the right size, normals of unit
// length pointing outwards, and triangles wound towards their normals (the renderer culls
// back faces, so a wrong winding shows the inside of a shape).
TEST(Mesh, PrimitivesHaveTheirSizeAndFaceOutwards) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh_kind_from_name(c.name), c.kind);
        EXPECT_STREQ(mesh_kind_name(c.kind), c.name);
        const MeshData m = build_mesh(c.kind);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);

        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            EXPECT_LE(glm::length(v.position), mesh_bounding_radius(c.kind));
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(hi[a], c.extent[a], 1e-4f) << "axis " << a;
            EXPECT_NEAR(lo[a], -c.extent[a], 1e-4f) << "axis " << a;
        }

        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& d = m.vertices[m.indices[i + 2]];
            const glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
            const glm::vec3 centre = (a.position + b.position + d.position) / 3.0f;
            // Every shape is convex around its centre, so an outward face points away from it
            // (the plane faces up).
            const glm::vec3 outward = c.kind == MeshKind::Plane ? glm::vec3(0, 1, 0) : centre;
            EXPECT_GT(glm::dot(face, outward), 0.0f) << "triangle " << i / 3 << " faces inwards";
            EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.0f) << "triangle " << i / 3;
        }
    }
    EXPECT_EQ(mesh_kind_from_name("Box"), std::nullopt);
    EXPECT_EQ(mesh_kind_from_name("teapot"), std::nullopt);
}

TEST(Mesh, WheelTurnsOnTheXAxis) {
    // Its flat faces look along X: the normals of the caps are (+-1, 0, 0).
    const MeshData m = build_mesh(MeshKind::Wheel);
    int caps = 0;
    for (const MeshVertex& v : m.vertices) {
        if (std::abs(std::abs(v.normal.x) - 1.0f) < 1e-5f) {
            ++caps;
            EXPECT_NEAR(std::abs(v.position.x), 0.5f, 1e-5f);
        } else {
            EXPECT_NEAR(v.normal.x, 0.0f, 1e-5f);  // the tread
        }
    }
    EXPECT_GT(caps, 0);
}
