/*
 * Flattens a scene's transform tree into rows by recursion, pushing an object before its children
 * and passing the depth down.
 */
#include "app/InspectorTree.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace app {
namespace {

void AddRows(const engine::Transform& transform, int depth, std::vector<HierarchyRow>& rows) {
    engine::GameObject* object = transform.gameObject();
    rows.push_back(
        {object, object->name(), depth, transform.childCount() > 0, object->activeInHierarchy()});
    for (const engine::Transform* child : transform.children()) {
        AddRows(*child, depth + 1, rows);
    }
}

}  // namespace

std::vector<HierarchyRow> HierarchyRows(const engine::Scene& scene) {
    std::vector<HierarchyRow> rows;
    // Sized up front, as the walk adds one row per object and would otherwise regrow the vector
    // repeatedly.
    rows.reserve(scene.objectCount());
    for (const engine::Transform* root : scene.roots()) {
        AddRows(*root, 0, rows);
    }
    return rows;
}

}  // namespace app
