#pragma once

#include "engine/core/Object.h"
#include "engine/path/RoadMesh.h"

namespace engine {
class ComponentRegistry;
class MeshCollider;
}  // namespace engine

namespace game {

// The stage road: the path's road mesh, plus a mesh collider that always holds the mesh of the
// latest rebuild (the same mesh object, not a copy), so the road the runner's ray casts and
// capsule meet is the road that is drawn. The collider is the first one found on this object or
// its active descendants, or else one added to the mesh holder (the first child); it is looked
// up once and reused by every later rebuild. Without a child object no collider is assigned and
// the next rebuild tries again.
//
// The mesh holder belongs on the "Road" layer for the runner to find it; stage content places it
// (an authored first child). Each rebuild costs one mesh-collider rebuild (a new search tree
// over the road's triangles).
class RunRoadMeshCreator : public engine::RoadMeshCreator {
public:
    engine::MeshCollider* meshCollider() const { return _meshCollider.get(); }

protected:
    void Rebuild() override;

private:
    void AssignMeshCollider();

    engine::Ref<engine::MeshCollider> _meshCollider;
};

// Registers RunRoadMeshCreator (under RoadMeshCreator, with its fields) for stage files.
void RegisterRunRoadMeshCreator(engine::ComponentRegistry& registry);

}  // namespace game
