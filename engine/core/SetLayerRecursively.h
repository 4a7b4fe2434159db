#pragma once

namespace engine {
class GameObject;
}

namespace engine::Utils {

// Sets the layer of `target` and of every descendant, parents before children in sibling order.
// Nothing for no target; a layer outside 0..31 is refused (and logged) on each object.
void SetLayerRecursively(GameObject* target, int layer);

}  // namespace engine::Utils
