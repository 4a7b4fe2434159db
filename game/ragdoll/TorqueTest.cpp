/*
 * Applies a torque to a cached rigidbody while an arrow key is held. Start looks the body up once,
 * and FixedUpdate does nothing if there is none.
 */
#include "game/ragdoll/TorqueTest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ComponentRegistry.h"

namespace game {

using engine::Input;
using engine::KeyCode;
using engine::Vec3;

void TorqueTest::Start() {
    engine::Component::Start();
    _rigidbody = GetComponent<engine::Rigidbody>();
}

void TorqueTest::FixedUpdate() {
    engine::Component::FixedUpdate();
    if (!_rigidbody) {
        return;
    }
    // Scaled by the step length: a torquePower of 50 in a 0.02 s step gives an amount of 1. A
    // negative power reverses all four directions.
    const float amount = torquePower * engine::Time::deltaTime();
    // The chain applies at most one torque per step, so holding opposite keys does not cancel out.
    if (Input::GetKey(KeyCode::LeftArrow)) {
        _rigidbody->AddRelativeTorque(Vec3(0.0f, 1.0f, 0.0f) * amount);
    } else if (Input::GetKey(KeyCode::RightArrow)) {
        _rigidbody->AddTorque(Vec3(0.0f, -1.0f, 0.0f) * amount);
    } else if (Input::GetKey(KeyCode::UpArrow)) {
        _rigidbody->AddTorque(Vec3(1.0f, 0.0f, 0.0f) * amount);
    } else if (Input::GetKey(KeyCode::DownArrow)) {
        _rigidbody->AddTorque(Vec3(-1.0f, 0.0f, 0.0f) * amount);
    }
}

void RegisterTorqueTest(engine::ComponentRegistry& registry) {
    registry.Add<TorqueTest>("TorqueTest")
        .Field("torquePower", &TorqueTest::torquePower,
               "torque per second of physics step while a key is held")
        .Range(-1e6, 1e6)
        .Requires<engine::Rigidbody>();
}

}  // namespace game
