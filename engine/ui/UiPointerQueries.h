#pragma once

#include <string_view>

namespace engine {
class GameObject;
}

namespace engine::Utils {

// Questions about what the primary pointer (the mouse, or the first finger) is over, asked of
// the current runtime's UiEventSystem: its interactable elements under the pointer, topmost
// first. Without a runtime they are all false. Each call walks the elements once and allocates
// nothing once warm.

// With no target: whether any element is under the pointer. With a target: whether an element
// under the pointer belongs to it (UiEventSystem::SetOwner) or, with `includeChild`, to one of its
// descendants.
bool IsPointerOverUIObject(const GameObject* targetObject = nullptr, bool includeChild = false);

// Whether an element under the pointer carries `tag`: its owner's tag, or its own for an
// element without an owner.
bool IsPointerOverUIObjectWithTag(std::string_view tag);

}  // namespace engine::Utils
