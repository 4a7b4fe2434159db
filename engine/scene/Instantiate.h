#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace engine {

// Copies `original` (a template or a live object) with its children, components and designer
// values into the active scene, under `parent` (a root when null), keeping the original's local
// placement. References that point inside the copied tree are pointed at the copies; the others
// keep their target. Every component type in the tree must be registered: otherwise nothing is
// made, the problem is logged and the result is null. Awake and OnEnable run before it returns
// (when the copy ends up active; null if one of them destroyed the copy at once); Start runs
// before the copy's first update.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
// The same, with the copy's root placed at a world position and rotation.
GameObject* Instantiate(const GameObject& original, Transform* parent, const Vec3& position,
                        const Quat& rotation);

// Copies the designer fields declared by the exact type of `from` (not the inherited ones), in
// declaration order, onto `to`. References are copied as they are. False, copying nothing, when
// the two exact types differ or the type is not registered.
bool CopyDeclaredFields(const Component& from, Component& to);

}  // namespace engine
