#pragma once

#include "engine/core/Runtime.h"

#include <memory>

namespace engine {

namespace physics_detail {
class World;
}

// The runtime's physics world. Made on first use (the first collider, rigidbody or Physics
// call); it registers itself on FramePhase::PhysicsSimulation, where each physics step applies
// transforms written by game code, simulates one fixed step, writes the bodies' poses back to
// their transforms and then tells components about trigger and collision contacts, pairs in
// ascending order of the two colliders' instance ids.
class PhysicsWorld : public RuntimeModule {
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;

    // The current runtime's world.
    static PhysicsWorld& Current();

    // One physics step of `step` seconds; the runtime calls it.
    void Step(float step);
    // Applies transforms written by game code since the last look; queries call it.
    void SyncTransforms();

    physics_detail::World& detail() { return *world_; }

private:
    Runtime& runtime_;
    int systemId_ = 0;
    std::unique_ptr<physics_detail::World> world_;
};

}  // namespace engine
