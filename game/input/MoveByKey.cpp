/*
 * Moves an object by the arrow keys in one chosen phase of the frame. The three frame hooks each
 * compare updateType with their own phase, and the one that matches calls UpdatePosition, so the
 * object is moved by a single hook. UpdatePosition reads the keys afresh on each call and keeps
 * nothing between calls.
 */
#include "game/input/MoveByKey.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/reflect/ComponentRegistry.h"

namespace game {

using engine::Input;
using engine::KeyCode;
using UpdateType = MoveByKey::UpdateType;

void MoveByKey::Update() {
    engine::Component::Update();
    if (updateType == UpdateType::PerFrame) {
        UpdatePosition();
    }
}

void MoveByKey::FixedUpdate() {
    engine::Component::FixedUpdate();
    if (updateType == UpdateType::PerPhysicsStep) {
        UpdatePosition();
    }
}

void MoveByKey::LateUpdate() {
    engine::Component::LateUpdate();
    if (updateType == UpdateType::AfterFrame) {
        UpdatePosition();
    }
}

void MoveByKey::UpdatePosition() {
    // Scaling by the time step makes the speed independent of the call rate: at speed 2, a step of
    // 0.02 seconds moves the object 0.04 units. A negative speed, which the registered range
    // allows, reverses every direction.
    const float step = speed * engine::Time::deltaTime();
    engine::Vec3 move(0.0f);
    if (Input::GetKey(KeyCode::RightAlt)) {
        if (Input::GetKey(KeyCode::UpArrow)) {
            move.y = step;
        } else if (Input::GetKey(KeyCode::DownArrow)) {
            move.y = -step;
        }
    } else if (Input::GetKey(KeyCode::UpArrow)) {
        move.z = step;
    } else if (Input::GetKey(KeyCode::DownArrow)) {
        move.z = -step;
    } else if (Input::GetKey(KeyCode::LeftArrow)) {
        move.x = -step;
    } else if (Input::GetKey(KeyCode::RightArrow)) {
        move.x = step;
    }
    // With no matching key held, or a step of zero, the transform is not written at all.
    if (move != engine::Vec3(0.0f)) {
        transform()->SetPosition(transform()->position() + move);
    }
}

void RegisterMoveByKey(engine::ComponentRegistry& registry) {
    registry.AddEnum<UpdateType>("MoveByKey.UpdateType",
                                 {{"PerFrame", UpdateType::PerFrame},
                                  {"PerPhysicsStep", UpdateType::PerPhysicsStep},
                                  {"AfterFrame", UpdateType::AfterFrame}});
    registry.Add<MoveByKey>("MoveByKey")
        .Field("speed", &MoveByKey::speed, "units per second while an arrow key is held")
        .Range(-10000, 10000)
        .Field("updateType", &MoveByKey::updateType,
               "when it moves: PerFrame, PerPhysicsStep, AfterFrame");
}

}  // namespace game
