/*
 * Ties one physics world to its runtime, passing the runtime's fixed step and query-time syncs on
 * to it.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/World.h"

namespace engine {

PhysicsWorld::PhysicsWorld(Runtime& runtime)
    : runtime_(runtime), world_(std::make_unique<physics_detail::World>()) {
    systemId_ = runtime_.AddSystem(FramePhase::PhysicsSimulation, SystemOrder::Physics,
                                   [this](float step) { Step(step); });
}

PhysicsWorld::~PhysicsWorld() {
    // The callback captures this, so it must go before the object does.
    runtime_.RemoveSystem(systemId_);
}

PhysicsWorld& PhysicsWorld::Current() {
    return Runtime::Current().Module<PhysicsWorld>();
}

void PhysicsWorld::Step(float step) {
    world_->Step(step);
}

void PhysicsWorld::SyncTransforms() {
    world_->Sync();
}

namespace physics_detail {

World* CurrentWorld() {
    // Null without a runtime, a case ~Rigidbody checks for.
    Runtime* runtime = Runtime::TryCurrent();
    return runtime ? &runtime->Module<PhysicsWorld>().detail() : nullptr;
}

}  // namespace physics_detail
}  // namespace engine
