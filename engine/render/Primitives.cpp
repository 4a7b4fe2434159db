/*
 * Builds the vertex and index lists of simple shapes, wraps them in mesh assets, and can put such
 * a mesh on a new object with a filter, a renderer and a material. Round shapes list a profile of
 * rings from bottom to top, which is swept about y and joined by quads; the flat-sided ones add
 * their corners directly. Every triangle passes through one routine that drops degenerate ones and
 * corrects the winding, so callers supply an outward direction instead of a careful corner order.
 */
#include "engine/render/Primitives.h"

#include "engine/core/GameObject.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Gathers the data of one mesh. The three vertex lists grow together, so one index names a
// position, its normal and its uv; Build moves the lists out, so it is the last call on a builder.
struct Builder {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<int> triangles;

    int Add(const Vec3& position, const Vec3& normal, const Vec2& uv) {
        vertices.push_back(position);
        normals.push_back(normal);
        uvs.push_back(uv);
        return static_cast<int>(vertices.size()) - 1;
    }

    // Winds the triangle so that it faces along `outward`; degenerate ones (at poles) are dropped.
    void Triangle(int a, int b, int c, const Vec3& outward) {
        const auto at = [this](int i) { return vertices[static_cast<std::size_t>(i)]; };
        const Vec3 face = glm::cross(at(b) - at(a), at(c) - at(a));
        // The squared length of the cross product is four times the squared area, so this drops
        // triangles with an area below about 5e-7.
        if (glm::dot(face, face) < 1e-12f) {
            return;
        }
        // Swapping two corners reverses the cross product and so the side the triangle faces.
        if (glm::dot(face, outward) < 0.0f) {
            std::swap(b, c);
        }
        triangles.insert(triangles.end(), {a, b, c});
    }

    // Splits along the diagonal from a to c, so the corners must follow the outline, in either
    // direction. Where two neighbouring corners meet at a pole, one half collapses and is dropped
    // while the other closes the surface.
    void Quad(int a, int b, int c, int d, const Vec3& outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }

    Mesh* Build(const char* name) {
        auto* mesh = DataAssets::Create<Mesh>();
        mesh->SetName(name);
        // Vertices go in before triangles, because the mesh checks the indices against the
        // vertices it holds.
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUvs(std::move(uvs));
        mesh->SetTriangles(std::move(triangles));
        return mesh;
    }
};

// One circle of a surface of revolution about y: its radius and height, the normal where the
// circle crosses +x (turned with the circle), and the v texture coordinate.
struct Ring {
    float radius;
    float y;
    Vec3 normalAtZeroAngle;
    float v;
};

// Rings from bottom to top, joined by quads.
void Revolve(Builder& builder, const std::vector<Ring>& rings, int segments) {
    // Indices count from what the builder already holds, so several parts can go into one mesh.
    const int first = static_cast<int>(builder.vertices.size());
    for (const Ring& ring : rings) {
        // The seam column is made twice, at u 0 and at u 1, so that the last quad does not run the
        // texture backwards. With 24 segments a ring has 25 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float angle = u * 2.0f * math::kPi;
            const float c = std::cos(angle);
            const float si = std::sin(angle);
            const Vec3 normal(ring.normalAtZeroAngle.x * c, ring.normalAtZeroAngle.y,
                              ring.normalAtZeroAngle.x * si);
            builder.Add(Vec3(ring.radius * c, ring.y, ring.radius * si), normal, Vec2(u, ring.v));
        }
    }
    const int stride = segments + 1;
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int s = 0; s < segments; ++s) {
            // With 24 segments and first 0, ring 1 and segment 2 give a = 27 and b = 52, so the
            // quad is 27, 52, 53, 28.
            const int a = first + static_cast<int>(r) * stride + s;
            const int b = a + stride;
            // The normals of two opposite corners add up to a direction out through the middle of
            // the quad, which is enough to settle the winding.
            const Vec3 outward = builder.normals[static_cast<std::size_t>(a)] +
                                 builder.normals[static_cast<std::size_t>(b) + 1];
            builder.Quad(a, b, b + 1, a + 1, outward);
        }
    }
}

// A fan of triangles around a centre vertex. The rim gets its own vertices: the wall's have the
// same positions but sideways normals, and sharing them would blur the hard edge.
void Cap(Builder& builder, float radius, float y, int segments) {
    // A cap above the origin faces up, one at or below it faces down.
    const Vec3 normal(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f);
    const int centre = builder.Add(Vec3(0.0f, y, 0.0f), normal, Vec2(0.5f, 0.5f));
    for (int s = 0; s <= segments; ++s) {
        const float angle = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * math::kPi;
        const float c = std::cos(angle);
        const float si = std::sin(angle);
        builder.Add(Vec3(radius * c, y, radius * si), normal,
                    Vec2(0.5f + 0.5f * c, 0.5f + 0.5f * si));
    }
    for (int s = 0; s < segments; ++s) {
        // The rim follows the centre directly, so rim point s is at centre + 1 + s; the last
        // triangle ends on the repeated first point.
        builder.Triangle(centre, centre + 1 + s, centre + 2 + s, normal);
    }
}

}  // namespace

namespace primitives {

Mesh* CreateBox(const Vec3& size) {
    // Each face reads upright from outside: u to the viewer's right, v up; the top's v runs
    // along +z and the bottom's along -z. A box stretched along an axis therefore stretches its
    // texture along u or v of the faces that show it, which material tiling can undo.
    struct Face {
        Vec3 normal;
        Vec3 u;
        Vec3 v;
    };
    const Face faces[] = {
        {math::kRight, math::kForward, math::kUp},  {-math::kRight, -math::kForward, math::kUp},
        {math::kUp, math::kRight, math::kForward},  {-math::kUp, math::kRight, -math::kForward},
        {math::kForward, -math::kRight, math::kUp}, {-math::kForward, math::kRight, math::kUp},
    };
    Builder builder;
    const Vec3 h = size * 0.5f;
    for (const Face& face : faces) {
        // The products work per component, so an axis picks out one half size. For size (2, 4, 6)
        // the first face has its centre at (1, 0, 0), du (0, 0, 3) and dv (0, 2, 0).
        const Vec3 centre = face.normal * h;
        const Vec3 du = face.u * h;
        const Vec3 dv = face.v * h;
        // Faces share no corners: with 24 vertices in all, each face keeps a flat normal and the
        // full texture.
        const int a = builder.Add(centre - du - dv, face.normal, Vec2(0.0f, 0.0f));
        const int b = builder.Add(centre + du - dv, face.normal, Vec2(1.0f, 0.0f));
        const int c = builder.Add(centre + du + dv, face.normal, Vec2(1.0f, 1.0f));
        const int d = builder.Add(centre - du + dv, face.normal, Vec2(0.0f, 1.0f));
        builder.Quad(a, b, c, d, face.normal);
    }
    return builder.Build("Cube");
}

Mesh* CreateSphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<Ring> profile;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        // theta is the latitude: v of 0, 0.5 and 1 gives -90, 0 and 90 degrees, so the ring radius
        // shrinks to about zero at both poles.
        const float theta = (v - 0.5f) * math::kPi;
        const Vec3 normal(std::cos(theta), std::sin(theta), 0.0f);
        profile.push_back({radius * normal.x, radius * normal.y, normal, v});
    }
    Builder builder;
    Revolve(builder, profile, segments);
    return builder.Build("Sphere");
}

Mesh* CreateCapsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    // Half the length of the straight part: radius 0.5 and height 2 give 0.5. A height below twice
    // the radius is clamped to 0, which leaves a sphere.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    const float total = 2.0f * (half + radius);
    std::vector<Ring> profile;
    const auto add = [&](float theta, float shift) {
        const Vec3 normal(std::cos(theta), std::sin(theta), 0.0f);
        const float y = radius * normal.y + shift;
        // v follows the height, not the angle, from 0 at the bottom tip to 1 at the top: with the
        // default sizes a y of 0.5 reads 0.75.
        profile.push_back({radius * normal.x, y, normal, (y + half + radius) / total});
    };
    for (int r = 0; r <= capRings; ++r) {
        add((static_cast<float>(r) / static_cast<float>(capRings) - 1.0f) * 0.5f * math::kPi,
            -half);
    }
    // Both loops make a full-width ring, the first ending at -half and this one starting at half.
    // The quads between the two are the straight wall; when half is 0 they have no area and are
    // dropped.
    for (int r = 0; r <= capRings; ++r) {
        add(static_cast<float>(r) / static_cast<float>(capRings) * 0.5f * math::kPi, half);
    }
    Builder builder;
    Revolve(builder, profile, segments);
    return builder.Build("Capsule");
}

Mesh* CreateCylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    const float half = height * 0.5f;
    Builder builder;
    // Both rings carry a purely sideways normal, so the wall is shaded round without any slope
    // toward the caps.
    Revolve(builder, {{radius, -half, math::kRight, 0.0f}, {radius, half, math::kRight, 1.0f}},
            segments);
    Cap(builder, radius, -half, segments);
    Cap(builder, radius, half, segments);
    return builder.Build("Cylinder");
}

Mesh* CreatePlane(float width, float depth, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    Builder builder;
    const int stride = subdivisions + 1;
    for (int z = 0; z <= subdivisions; ++z) {
        for (int x = 0; x <= subdivisions; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(subdivisions);
            const float v = static_cast<float>(z) / static_cast<float>(subdivisions);
            builder.Add(Vec3((u - 0.5f) * width, 0.0f, (v - 0.5f) * depth), math::kUp, Vec2(u, v));
        }
    }
    for (int z = 0; z < subdivisions; ++z) {
        for (int x = 0; x < subdivisions; ++x) {
            // With 10 subdivisions a row has 11 vertices, so the quad at x 2, z 1 starts at vertex
            // 13 and its neighbour in the next row is 24.
            const int a = z * stride + x;
            builder.Quad(a, a + 1, a + 1 + stride, a + stride, math::kUp);
        }
    }
    return builder.Build("Plane");
}

Mesh* CreateQuad(float width, float height) {
    Builder builder;
    const Vec3 n(0.0f, 0.0f, -1.0f);
    const float w = width * 0.5f;
    const float h = height * 0.5f;
    const int a = builder.Add(Vec3(-w, -h, 0.0f), n, Vec2(0.0f, 0.0f));
    const int b = builder.Add(Vec3(w, -h, 0.0f), n, Vec2(1.0f, 0.0f));
    const int c = builder.Add(Vec3(w, h, 0.0f), n, Vec2(1.0f, 1.0f));
    const int d = builder.Add(Vec3(-w, h, 0.0f), n, Vec2(0.0f, 1.0f));
    builder.Quad(a, b, c, d, n);
    return builder.Build("Quad");
}

}  // namespace primitives

GameObject* CreatePrimitive(PrimitiveType type, Transform* parent) {
    Mesh* mesh = nullptr;
    // A value that matches no case leaves the name empty and the mesh null.
    const char* name = "";
    switch (type) {
        case PrimitiveType::Sphere:
            mesh = primitives::CreateSphere();
            name = "Sphere";
            break;
        case PrimitiveType::Capsule:
            mesh = primitives::CreateCapsule();
            name = "Capsule";
            break;
        case PrimitiveType::Cylinder:
            mesh = primitives::CreateCylinder();
            name = "Cylinder";
            break;
        case PrimitiveType::Cube:
            mesh = primitives::CreateBox();
            name = "Cube";
            break;
        case PrimitiveType::Plane:
            mesh = primitives::CreatePlane();
            name = "Plane";
            break;
        case PrimitiveType::Quad:
            mesh = primitives::CreateQuad();
            name = "Quad";
            break;
    }
    // Mesh and material are new for each object, so changing them on one primitive leaves the
    // others alone.
    GameObject* object = GameObject::Create(name, parent);
    object->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    object->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create());
    return object;
}

}  // namespace engine
