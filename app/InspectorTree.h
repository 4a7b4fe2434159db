#pragma once

#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace app {

// One line of the scene's hierarchy in the inspector: parents before their children, siblings
// in order, so that a tree view draws the rows as they come and skips those under a closed one.
struct HierarchyRow {
    engine::Ref<engine::GameObject> object;
    std::string name;
    int depth = 0;  // 0 for the scene's roots
    bool hasChildren = false;
    bool active = true;  // active in the hierarchy
};

// Every object of the scene, walked depth first; costs one row per object.
std::vector<HierarchyRow> HierarchyRows(const engine::Scene& scene);

}  // namespace app
