#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ComponentRegistry;
class Rigidbody;
}  // namespace engine

namespace game {

// A rig for tuning: turns the rigidbody on its own object with the arrow keys, as a continuous
// torque of torquePower per second of the physics step. The first held key of left (about the
// body's own up axis), right (world down), up (world right) and down (world left) wins.
class TorqueTest : public engine::Component {
public:
    float torquePower = 0.0f;

    void Start() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::Rigidbody> _rigidbody;
};

void RegisterTorqueTest(engine::ComponentRegistry& registry);

}  // namespace game
