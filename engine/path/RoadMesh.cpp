/*
 * Sweeps an eight-vertex cross-section along the samples of a path and fills a mesh with the
 * result. Start, OnValidate and the path's pathUpdated event all lead to Rebuild, which finds or
 * creates the holder, its components, the mesh and the material copy before it writes the
 * geometry. Rebuild also renews the subscription, so a newly assigned pathCreator is followed from
 * then on. subscribed_ remembers which path holds the listener, because pathCreator may have been
 * changed since.
 */
#include "engine/path/RoadMesh.h"

#include "engine/core/GameObject.h"
#include "engine/geometry/Mesh.h"
#include "engine/path/Path.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

GameObject* RoadMeshCreator::meshHolder() const {
    return filter_ ? filter_->gameObject() : nullptr;
}

float RoadMeshCreator::TilingAlongRoad() const {
    const PathCreator* path = pathCreator.get();
    if (textureTileLength <= 0.0f || !path) {
        return textureTiling;
    }
    // Length 23 with a tile length of 5 gives 4.6, rounded to 5 repeats of 4.6 units each; length
    // 2 would round to 0 and is raised to 1.
    return std::max(std::round(path->length() / textureTileLength), 1.0f);
}

void RoadMeshCreator::TriggerUpdate() {
    Rebuild();
}

void RoadMeshCreator::Start() {
    Component::Start();
    Rebuild();
}

// Only the listening resumes here; a path change raised while this component was disabled shows at
// the next rebuild.
void RoadMeshCreator::OnEnable() {
    Component::OnEnable();
    Subscribe();
}

void RoadMeshCreator::OnDisable() {
    Component::OnDisable();
    Unsubscribe();
}

void RoadMeshCreator::OnValidate() {
    Component::OnValidate();
    Rebuild();
}

void RoadMeshCreator::Subscribe() {
    // A rebuild raised by the current path finds the two equal and leaves the listener list alone
    // while it is being invoked. A disabled component can still be rebuilt, but must not start
    // listening.
    if (subscribed_ == pathCreator || !isActiveAndEnabled()) {
        return;
    }
    // The old path is dropped first, even when the new reference is empty; otherwise it would go
    // on triggering rebuilds.
    Unsubscribe();
    if (PathCreator* path = pathCreator.get()) {
        path->pathUpdated.AddListener(Listener<>::Bind(this, &RoadMeshCreator::TriggerUpdate));
        subscribed_ = pathCreator;
    }
}

void RoadMeshCreator::Unsubscribe() {
    if (PathCreator* path = subscribed_.get()) {
        // The object and method must be the same pair that Subscribe bound, since this is a newly
        // made listener that has to match the added one.
        path->pathUpdated.RemoveListener(Listener<>::Bind(this, &RoadMeshCreator::TriggerUpdate));
    }
    // Without the reset, Subscribe would see an unchanged path after the component is enabled
    // again and return without listening.
    subscribed_.Reset();
}

void RoadMeshCreator::Rebuild() {
    // Comes before the sample check, so a path that is still too short is already listened to and
    // the road appears once it gains anchors.
    Subscribe();
    const PathCreator* path = pathCreator.get();
    if (!path || path->samples().size() < 2) {
        return;
    }

    // What is made here is made again when the stage runs, so copies of the stage leave it out.
    GameObject* holder =
        transform()->childCount() > 0 ? transform()->GetChild(0)->gameObject() : nullptr;
    if (!holder) {
        holder = GameObject::Create(kHolderName, transform());
        // Only what is created here gets this flag; a child that was already there keeps its own
        // setting.
        holder->SetDontSave(true);
    }
    auto* filter = holder->GetComponent<MeshFilter>();
    if (!filter) {
        filter = holder->AddComponent<MeshFilter>();
        filter->SetDontSave(true);
    }
    auto* renderer = holder->GetComponent<MeshRenderer>();
    if (!renderer) {
        renderer = holder->AddComponent<MeshRenderer>();
        renderer->SetDontSave(true);
    }
    filter_ = Ref<MeshFilter>(filter);
    // The mesh object is kept across rebuilds, so pointers obtained from roadMesh() keep referring
    // to the mesh being refilled.
    if (!mesh_) {
        auto* mesh = DataAssets::Create<Mesh>();
        mesh->SetName("Road Mesh");
        mesh->SetDontSave(true);
        mesh_ = Ref<Mesh>(mesh);
    }
    filter->SetSharedMesh(mesh_.get());
    // The tiling depends on this road's length, so it goes on a copy of the road material of
    // this road's own: roads that share a material keep their own tiling. Made afresh on every
    // rebuild so that it follows the material it copies.
    if (Material* previous = roadInstance_.get()) {
        // Each rebuild makes a new copy, so without this the old ones would pile up. The renderer
        // is given the new one further down.
        previous->DestroyImmediate();
    }
    if (const Material* material = roadMaterial.get()) {
        Material* instance = Material::CreateCopy(*material);
        instance->SetName(material->name() + " (Instance)");
        instance->SetDontSave(true);
        // u runs across the road and v along it, so only the second component carries the repeats.
        instance->SetMainTextureScale(Vec2(1.0f, TilingAlongRoad()));
        roadInstance_ = Ref<Material>(instance);
    }
    // The order must match the submeshes built below: slot 0 for the driving surface, slot 1 for
    // the underside and sides.
    renderer->SetSharedMaterials({roadInstance_.get(), undersideMaterial.get()});

    // A closed road repeats its first cross-section at the end, so the texture runs on to v = 1.
    std::vector<PathSample> sections = path->samples();
    if (path->isClosed()) {
        PathSample last = sections.front();
        // With samples at v = 0, 0.2, 0.4, 0.6 and 0.8, the closing piece runs from 0.8 to 1; the
        // first sample's own distance of 0 would squeeze the whole texture backwards into it.
        last.distance = path->length();
        sections.push_back(last);
    }

    const Transform* pathTransform = path->transform();
    const Transform* holderTransform = holder->transform();
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    // Eight vertices per section: each of the four corners is stored twice, because the two faces
    // meeting there need different normals for a hard edge.
    vertices.reserve(sections.size() * 8);
    normals.reserve(sections.size() * 8);
    uvs.reserve(sections.size() * 8);
    const float halfWidth = roadWidth * 0.5f;
    for (const PathSample& section : sections) {
        // The path and the holder may have different transforms, so points go from path space to
        // world space here and into the holder's space in add.
        const Vec3 centre = pathTransform->TransformPoint(section.position);
        const Vec3 forward = pathTransform->TransformDirection(section.tangent);
        const Vec3 up =
            flattenSurface ? math::kUp : pathTransform->TransformDirection(section.normal);
        // With up (0, 1, 0) and forward (0, 0, 1) this gives (1, 0, 0). It is zero when the two
        // are parallel, as on a vertical stretch with flattenSurface set, and the fallback below
        // then picks another sideways direction.
        Vec3 right = math::NormalizedOrZero(glm::cross(up, forward));
        if (glm::dot(right, right) == 0.0f) {
            right = math::NormalizedOrZero(glm::cross(math::kForward, forward));
        }
        // Recomputed so that it is perpendicular to the direction of travel: on a slope with
        // flattenSurface set, the road stays level from side to side while its surface still tilts
        // with the climb.
        const Vec3 surfaceUp = math::NormalizedOrZero(glm::cross(forward, right));
        const Vec3 topLeft = centre - right * halfWidth;
        const Vec3 topRight = centre + right * halfWidth;
        const Vec3 down = -surfaceUp * thickness;
        const float v = path->length() > 0.0f ? section.distance / path->length() : 0.0f;
        // Appends to all three arrays at once, so that one index fits position, normal and uv.
        const auto add = [&](const Vec3& point, const Vec3& normal, float u) {
            vertices.push_back(holderTransform->InverseTransformPoint(point));
            normals.push_back(holderTransform->InverseTransformDirection(normal));
            uvs.emplace_back(u, v);
        };
        // The index lists below depend on this order: 0 and 1 are the top left and right, 2 and 3
        // the bottom, 4 and 5 the left side from top to bottom, 6 and 7 the right side.
        add(topLeft, surfaceUp, 0.0f);
        add(topRight, surfaceUp, 1.0f);
        add(topLeft + down, -surfaceUp, 0.0f);
        add(topRight + down, -surfaceUp, 1.0f);
        add(topLeft, -right, 1.0f);
        add(topLeft + down, -right, 0.0f);
        add(topRight, right, 1.0f);
        add(topRight + down, right, 0.0f);
    }

    // Submesh 0 is the driving surface; submesh 1 the underside and both sides.
    std::vector<std::vector<int>> subMeshes(2);
    // The check at the top guarantees at least two sections, so the unsigned subtraction cannot
    // wrap.
    subMeshes[0].reserve((sections.size() - 1) * 6);
    subMeshes[1].reserve((sections.size() - 1) * 18);
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        const int a = static_cast<int>(i * 8);
        const int b = a + 8;
        // Section i starts at vertex i * 8, so the first pair has a = 0 and b = 8. Its first
        // triangle 0, 8, 9 goes near left, far left, far right, which makes the cross product
        // point up.
        subMeshes[0].insert(subMeshes[0].end(), {a + 0, b + 0, b + 1, a + 0, b + 1, a + 1});
        subMeshes[1].insert(subMeshes[1].end(),
                            {
                                a + 2, b + 3, b + 2, a + 2, a + 3, b + 3,  // bottom
                                a + 5, b + 5, b + 4, a + 5, b + 4, a + 4,  // left
                                a + 7, b + 6, b + 7, a + 7, a + 6, b + 6,  // right
                            });
    }

    Mesh* mesh = mesh_.get();
    // Clearing first matters when the road gets shorter: the old triangles would refer to vertices
    // that no longer exist. The submeshes go in last, once the vertices they index are there.
    mesh->Clear();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUvs(std::move(uvs));
    mesh->SetSubMeshes(subMeshes);
}

void RegisterRoadMeshCreator(ComponentRegistry& registry) {
    // These are plain members, unlike the path's properties with their setters: writing one does
    // not rebuild by itself, and the new value shows at the next rebuild.
    registry.Add<RoadMeshCreator>("RoadMeshCreator")
        .Field("pathCreator", &RoadMeshCreator::pathCreator, "the path the road runs along")
        .Required()
        .Field("roadWidth", &RoadMeshCreator::roadWidth, "width of the road, units")
        .Range(0, 1000)
        .Field("thickness", &RoadMeshCreator::thickness, "depth of the road slab, units")
        .Range(0, 100)
        .Field("flattenSurface", &RoadMeshCreator::flattenSurface,
               "keep the surface level across, however the path tilts")
        .Field("roadMaterial", &RoadMeshCreator::roadMaterial, "material of the driving surface")
        .Field("undersideMaterial", &RoadMeshCreator::undersideMaterial,
               "material of the sides and the underside")
        .Field("textureTiling", &RoadMeshCreator::textureTiling,
               "times the road texture repeats along the road")
        .Range(0, 10000)
        .Field("textureTileLength", &RoadMeshCreator::textureTileLength,
               "above 0: units of road per texture repeat, instead of textureTiling")
        .Range(0, 100000);
}

}  // namespace engine
