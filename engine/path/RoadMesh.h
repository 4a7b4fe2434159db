#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class ComponentRegistry;

class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class PathCreator;

// Builds a road (a flat band with thickness) along a PathCreator's path into one mesh shown by
// a mesh-holder child: the first child of this object when there is one, else a new child named
// "Road Mesh Holder". The holder gets a MeshFilter and a MeshRenderer when it lacks them; the
// mesh asset is made once and refilled by every rebuild.
//
// The mesh, in the holder's local space: per path sample a cross-section of width `roadWidth`
// centred on the path, `thickness` deep; top faces face the surface up, the underside faces down,
// the sides face outward (front faces wind so that cross(b − a, c − a) points out, which is what
// ray casts and mesh colliders hit). Eight triangles join each pair of neighbouring samples.
// Surface up is world up when `flattenSurface` is set, else the path's normal. Uvs run 0..1
// across the road and 0..1 along its length. The surface draws with the road's own copy of
// `roadMaterial` (roadMaterialInstance(), remade by every rebuild, so changes to the shared
// material show after the next one), whose main-texture tiling becomes (1, textureTiling): the
// texture repeats `textureTiling` times along the road, and the shared material is left alone,
// so roads of any length can share it. With a `textureTileLength` above 0 the repeats follow
// the path's length instead: as many whole repeats as fit, each about that many units long (at
// least one), so markings keep their size on roads of any length and meet seamlessly where a
// closed road joins.
//
// The mesh has two submeshes: the driving surface, drawn with that copy, and the underside
// with both sides, drawn with `undersideMaterial`.
//
// Rebuilds run at Start, on a designer change (OnValidate), whenever the path raises
// pathUpdated while this component is enabled, and on TriggerUpdate(). Rebuild() is the step
// subclasses extend (calling the base first), e.g. to hand the fresh mesh to a collider.
class RoadMeshCreator : public Component {
public:
    static constexpr const char* kHolderName = "Road Mesh Holder";

    Ref<PathCreator> pathCreator;
    float roadWidth = 0.4f;
    float thickness = 0.15f;
    bool flattenSurface = false;
    Ref<Material> roadMaterial;
    Ref<Material> undersideMaterial;
    float textureTiling = 1.0f;
    float textureTileLength = 0.0f;

    // The tiling along the road a rebuild gives the road material's copy.
    float TilingAlongRoad() const;

    // The copy of `roadMaterial` the surface draws with; none before the first rebuild or
    // without a road material.
    Material* roadMaterialInstance() const { return roadInstance_.get(); }
    // The mesh the latest rebuild filled; none before the first rebuild.
    Mesh* roadMesh() const { return mesh_.get(); }
    // The holder the latest rebuild used; none before the first rebuild.
    GameObject* meshHolder() const;

    // The path changed: rebuild now.
    void TriggerUpdate();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override;

protected:
    // Refills the road mesh from the path; without a path (or one with fewer than two samples)
    // the mesh is left as it was.
    virtual void Rebuild();

private:
    void Subscribe();
    void Unsubscribe();

    Ref<Mesh> mesh_;
    Ref<Material> roadInstance_;
    Ref<MeshFilter> filter_;
    Ref<PathCreator> subscribed_;
};

// Registers RoadMeshCreator for stage files.
void RegisterRoadMeshCreator(ComponentRegistry& registry);

}  // namespace engine
