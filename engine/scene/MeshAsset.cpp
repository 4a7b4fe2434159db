/*
 * Turns a mesh entry of a stage file into a Mesh, either by running one of the engine's primitive
 * builders or by reading vertex and triangle lists. The presence of "primitive" picks the path.
 * Both paths report bad values on the key they came from and return null, so a mesh comes out only
 * when its parameters or lists have passed the checks. Primitive meshes are copied into one the
 * stage owns, while inline lists are moved straight into a new one.
 */
#include "engine/scene/MeshAsset.h"

#include "engine/geometry/Mesh.h"
#include "engine/render/Primitives.h"
#include "engine/scene/AssetReading.h"

#include <functional>
#include <memory>

namespace engine {
namespace {

enum class Primitive { Box, Sphere, Capsule, Cylinder, Plane, Quad };

constexpr std::array<std::pair<const char*, Primitive>, 6> kPrimitives{{
    {"box", Primitive::Box},
    {"sphere", Primitive::Sphere},
    {"capsule", Primitive::Capsule},
    {"cylinder", Primitive::Cylinder},
    {"plane", Primitive::Plane},
    {"quad", Primitive::Quad},
}};

// Primitives come back as registered assets; the stage's own, unregistered copy joins the data
// assets only when the whole stage builds.
std::unique_ptr<Mesh> Detach(Mesh* made) {
    auto mesh = std::make_unique<Mesh>();
    mesh->SetVertices(made->vertices());
    mesh->SetNormals(made->normals());
    mesh->SetUvs(made->uvs());
    mesh->SetTriangles(made->triangles());
    // Destroyed only after the four copies, which still read from it; the caller must not use its
    // pointer after this call.
    made->DestroyImmediate();
    return mesh;
}

// Sizes must be positive and counts at least `minimum`: the primitives do not guard them.
std::optional<float> Size(JsonReader& entry, std::string_view key, float fallback) {
    // A key that yields no number gives the fallback, while a number at or below zero gives
    // nullopt. Callers therefore test the result for that one case: with a fallback of 0.5, a
    // missing radius becomes 0.5 and a radius of 0 becomes an error.
    auto value = entry.Float(key);
    if (value && *value <= 0.0f) {
        entry.Child(key).Error("'" + std::string(key) + "' must be > 0");
        return std::nullopt;
    }
    return value ? value : fallback;
}

// Both bounds are allowed: with a minimum of 3, the counts 3 and 256 pass while 2 and 257 are
// reported and give nullopt. As in Size, a key that yields no number gives the fallback.
std::optional<int> Count(JsonReader& entry, std::string_view key, int fallback, int minimum) {
    // Large counts would let a stage file ask for an enormous mesh.
    constexpr int kMaximum = 256;
    auto value = entry.Int(key);
    if (value && (*value < minimum || *value > kMaximum)) {
        entry.Child(key).Error("'" + std::string(key) + "' must be within " +
                               std::to_string(minimum) + ".." + std::to_string(kMaximum));
        return std::nullopt;
    }
    return value ? value : fallback;
}

// Reads the primitive's name, checks the keys and values that belong to it, and stores the builder
// call in `make`. The builder runs at the very end, so no early return leaves behind a registered
// mesh that would have to be destroyed.
std::unique_ptr<DataAsset> ParsePrimitive(JsonReader& entry) {
    auto primitive = ReadName(entry, "primitive", kPrimitives);
    if (!primitive) {
        return nullptr;
    }
    // The keys each primitive takes; the defaults are those of engine::primitives.
    std::function<Mesh*()> make;
    // A case either returns null or sets `make`, which the call after the switch depends on. A new
    // primitive needs its own case here as well as a row in kPrimitives.
    switch (*primitive) {
        case Primitive::Box: {
            if (!entry.ExpectObject({"type", "name", "primitive", "size"})) {
                return nullptr;
            }
            // A missing size gives a unit cube. One flat side is enough to refuse the box: [4,
            // 0.2, 100] passes, [4, 0, 100] does not.
            Vec3 size = entry.Vector3("size").value_or(Vec3(1.0f));
            if (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) {
                entry.Child("size").Error("every side of 'size' must be > 0");
                return nullptr;
            }
            make = [size] { return primitives::CreateBox(size); };
            break;
        }
        case Primitive::Sphere: {
            if (!entry.ExpectObject({"type", "name", "primitive", "radius", "segments", "rings"})) {
                return nullptr;
            }
            // The parameters are all read before the test, so one load reports every bad one. The
            // cases below keep to the same order.
            auto radius = Size(entry, "radius", 0.5f);
            auto segments = Count(entry, "segments", 24, 3);
            auto rings = Count(entry, "rings", 16, 2);
            if (!radius || !segments || !rings) {
                return nullptr;
            }
            // Captured by value because the lambda runs after the switch, when the locals of this
            // case are gone. The optionals can be dereferenced there since the test above has
            // ruled out empty ones.
            make = [=] { return primitives::CreateSphere(*radius, *segments, *rings); };
            break;
        }
        case Primitive::Capsule: {
            if (!entry.ExpectObject(
                    {"type", "name", "primitive", "radius", "height", "segments", "capRings"})) {
                return nullptr;
            }
            auto radius = Size(entry, "radius", 0.5f);
            auto height = Size(entry, "height", 2.0f);
            auto segments = Count(entry, "segments", 24, 3);
            auto capRings = Count(entry, "capRings", 8, 1);
            if (!radius || !height || !segments || !capRings) {
                return nullptr;
            }
            make = [=] {
                return primitives::CreateCapsule(*radius, *height, *segments, *capRings);
            };
            break;
        }
        case Primitive::Cylinder: {
            if (!entry.ExpectObject(
                    {"type", "name", "primitive", "radius", "height", "segments"})) {
                return nullptr;
            }
            auto radius = Size(entry, "radius", 0.5f);
            auto height = Size(entry, "height", 2.0f);
            auto segments = Count(entry, "segments", 24, 3);
            if (!radius || !height || !segments) {
                return nullptr;
            }
            make = [=] { return primitives::CreateCylinder(*radius, *height, *segments); };
            break;
        }
        case Primitive::Plane: {
            if (!entry.ExpectObject(
                    {"type", "name", "primitive", "width", "depth", "subdivisions"})) {
                return nullptr;
            }
            auto width = Size(entry, "width", 10.0f);
            auto depth = Size(entry, "depth", 10.0f);
            auto subdivisions = Count(entry, "subdivisions", 10, 1);
            if (!width || !depth || !subdivisions) {
                return nullptr;
            }
            make = [=] { return primitives::CreatePlane(*width, *depth, *subdivisions); };
            break;
        }
        case Primitive::Quad: {
            if (!entry.ExpectObject({"type", "name", "primitive", "width", "height"})) {
                return nullptr;
            }
            auto width = Size(entry, "width", 1.0f);
            auto height = Size(entry, "height", 1.0f);
            if (!width || !height) {
                return nullptr;
            }
            make = [=] { return primitives::CreateQuad(*width, *height); };
            break;
        }
    }
    return Detach(make());
}

// Reads a list of N-number points. Nullopt means the list was malformed; a key that is left out
// gives an empty list, which ParseInline takes as "not given" for normals and uvs.
template <class V, std::size_t N>
std::optional<std::vector<V>> ReadPoints(JsonReader& entry, std::string_view key) {
    std::vector<V> points;
    bool ok = true;
    ForEach(entry, key, [&](JsonReader& element) {
        auto numbers = element.AsNumbers(N);
        if (!numbers) {
            ok = false;
            // Leaves only the lambda, so the elements after a bad one can still be read and
            // reported.
            return;
        }
        V point;
        for (std::size_t i = 0; i < N; ++i) {
            point[static_cast<int>(i)] = (*numbers)[i];
        }
        points.push_back(point);
    });
    // A value that is not an array has no elements to fail on, so without this test it could pass
    // for an empty list.
    if (entry.Has(key) && !entry.value().at(std::string(key)).is_array()) {
        ok = false;
    }
    return ok ? std::optional(std::move(points)) : std::nullopt;
}

// Builds a mesh from the lists in the entry. The checks run from single values to whole lists:
// first that each list reads and the indices are in range, then that the triangles are complete,
// then that the per-vertex lists match. Later checks rely on the earlier ones, as the list sizes
// are read without testing the optionals again.
std::unique_ptr<DataAsset> ParseInline(JsonReader& entry) {
    if (!entry.ExpectObject({"type", "name", "vertices", "normals", "uvs", "triangles"})) {
        return nullptr;
    }
    if (!entry.Has("vertices")) {
        entry.Error("a mesh needs a 'primitive' or 'vertices'");
        return nullptr;
    }
    auto vertices = ReadPoints<Vec3, 3>(entry, "vertices");
    auto normals = ReadPoints<Vec3, 3>(entry, "normals");
    auto uvs = ReadPoints<Vec2, 2>(entry, "uvs");
    std::vector<int> triangles;
    bool ok = vertices && normals && uvs;
    ForEach(entry, "triangles", [&](JsonReader& element) {
        auto index = element.AsInt();
        if (!index) {
            // The range test is skipped when the vertices themselves failed to read, since there
            // is no size to compare with. With 3 vertices the indices 0 to 2 pass and 3 is
            // reported.
            ok = false;
        } else if (vertices && (*index < 0 || *index >= static_cast<int>(vertices->size()))) {
            element.Error("no vertex " + std::to_string(*index) + " (the mesh has " +
                          std::to_string(vertices->size()) + ")");
            ok = false;
        }
        // The 0 stands in for an unreadable index; it never reaches a mesh, because `ok` is
        // already false.
        triangles.push_back(index.value_or(0));
    });
    if (!ok) {
        return nullptr;
    }
    // Seven indices leave a remainder of 1 and are refused; an empty list passes.
    if (triangles.size() % 3 != 0) {
        entry.Child("triangles")
            .Error("expected three indices per triangle, got " + std::to_string(triangles.size()));
        return nullptr;
    }
    // A count of zero means the list was left out or is empty, and is accepted. For 4 vertices, 3
    // normals are an error. Both lists are compared before the return below, so both mismatches
    // get reported.
    for (const auto& [key, count] : {std::pair{"normals", normals->size()}, {"uvs", uvs->size()}}) {
        if (count != 0 && count != vertices->size()) {
            entry.Child(key).Error("expected one per vertex (" + std::to_string(vertices->size()) +
                                   "), got " + std::to_string(count));
            ok = false;
        }
    }
    if (!ok) {
        return nullptr;
    }
    auto mesh = std::make_unique<Mesh>();
    // The lists are moved from here on, so any check that needs their sizes belongs above this
    // line.
    mesh->SetVertices(std::move(*vertices));
    mesh->SetUvs(std::move(*uvs));
    mesh->SetTriangles(std::move(triangles));
    // Comes after SetVertices and SetTriangles, because the computed normals are derived from
    // both.
    if (normals->empty()) {
        mesh->RecalculateNormals();
    } else {
        mesh->SetNormals(std::move(*normals));
    }
    return mesh;
}

// "primitive" takes precedence: an entry that has it goes to ParsePrimitive even if it also lists
// vertices, and the key lists there do not include the inline keys.
std::unique_ptr<DataAsset> ParseMesh(JsonReader& entry) {
    if (entry.Has("primitive")) {
        return ParsePrimitive(entry);
    }
    return ParseInline(entry);
}

}  // namespace

void RegisterMeshAsset(ComponentRegistry& registry) {
    registry.AddAssetKind<Mesh>("mesh", ParseMesh);
}

}  // namespace engine
