/*
 * Walks the transform tree depth first, one call per object, so the recursion goes as deep as the
 * hierarchy.
 */
#include "engine/core/SetLayerRecursively.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::Utils {

void SetLayerRecursively(GameObject* target, int layer) {
    if (!target) {
        return;
    }
    target->SetLayer(layer);
    for (Transform* child : target->transform()->children()) {
        SetLayerRecursively(child->gameObject(), layer);
    }
}

}  // namespace engine::Utils
