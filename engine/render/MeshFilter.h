#pragma once

#include "engine/core/Component.h"
#include "engine/geometry/Mesh.h"

namespace engine {

class ComponentRegistry;

// Gives its object's mesh renderer (and mesh colliders that ask) the mesh to draw. The mesh is
// shared: several filters may name one mesh asset.
class MeshFilter : public Component {
public:
    Mesh* sharedMesh() const { return sharedMesh_.get(); }
    void SetSharedMesh(Mesh* mesh) { sharedMesh_ = Ref<Mesh>(mesh); }

private:
    Ref<Mesh> sharedMesh_;
};

// Registers MeshFilter ("sharedMesh", a mesh asset) for stage files.
void RegisterMeshFilter(ComponentRegistry& registry);

}  // namespace engine
