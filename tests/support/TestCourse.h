#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/CharacterController.h"
#include "support/CharacterAnimator.h"

#include <string>

namespace testing_support {

inline constexpr int kRoadLayer = 8;

// Names layer kRoadLayer "Road" in the current runtime's physics settings.
void NameRoadLayer();

// A road section as stages build them: a parent object at `origin` facing `yawDegrees` about the
// vertical, with a child box collider on the "Road" layer whose top face is at the section's
// height, `width` across and `length` ahead of the origin.
engine::GameObject* AddRoadSection(const engine::Vec3& origin, float yawDegrees, float width,
                                   float length, const std::string& name = "Section");

// A character with a capsule controller standing on its transform's position, the game's
// animator vocabulary, and the component T (a runner or a subclass).
template <class T>
T* AddRunner(const engine::Vec3& position, float yawDegrees = 0.0f) {
    engine::GameObject* object = engine::GameObject::Create("Runner");
    object->SetTag("Player");
    object->transform()->SetPosition(position);
    object->transform()->SetEulerAngles({0.0f, yawDegrees, 0.0f});
    auto* controller = object->AddComponent<engine::CharacterController>();
    controller->SetRadius(0.3f);
    controller->SetHeight(1.8f);
    controller->SetCenter({0.0f, 0.9f, 0.0f});
    object->AddComponent<engine::Animator>()->SetController(MakeCharacterAnimatorController());
    return object->AddComponent<T>();
}

}  // namespace testing_support
