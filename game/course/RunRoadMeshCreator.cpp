#include "game/course/RunRoadMeshCreator.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/ComponentRegistry.h"

namespace game {

void RunRoadMeshCreator::Rebuild() {
    engine::RoadMeshCreator::Rebuild();
    AssignMeshCollider();
}

void RunRoadMeshCreator::AssignMeshCollider() {
    if (!_meshCollider) {
        if (transform()->childCount() == 0) {
            return;
        }
        auto* collider = GetComponentInChildren<engine::MeshCollider>();
        if (!collider) {
            collider = transform()->GetChild(0)->gameObject()->AddComponent<engine::MeshCollider>();
        }
        _meshCollider = collider;
    }
    _meshCollider->SetSharedMesh(roadMesh());
}

void RegisterRunRoadMeshCreator(engine::ComponentRegistry& registry) {
    // The linter then knows that the holder on the "Road" layer gets its collider at run time.
    registry.Add<RunRoadMeshCreator, engine::RoadMeshCreator>("RunRoadMeshCreator")
        .Category("first-child collider");
}

}  // namespace game
