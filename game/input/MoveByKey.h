#pragma once

#include "engine/core/Component.h"

#include <cstdint>

namespace engine {
class ComponentRegistry;
}

namespace game {

// Moves its object along the world axes while arrow keys are held, `speed` units per second, in
// the one frame phase `updateType` names: Up and Down along z, Left and Right along x; with Right
// Alt held, Up and Down along y and Left and Right not at all. One axis per update: Up wins over
// Down, Down over Left, Left over Right.
class MoveByKey : public engine::Component {
public:
    enum class UpdateType : std::int32_t { PerFrame = 0, PerPhysicsStep = 1, AfterFrame = 2 };

    float speed = 1.0f;
    UpdateType updateType = UpdateType::PerFrame;

protected:
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    void UpdatePosition();
};

// Registers the UpdateType names and MoveByKey.
void RegisterMoveByKey(engine::ComponentRegistry& registry);

}  // namespace game
