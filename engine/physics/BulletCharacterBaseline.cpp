#include "engine/physics/BulletCharacterBaseline.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/World.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

struct BulletCharacterBaseline::Parts {
    btDiscreteDynamicsWorld* world = nullptr;
    std::unique_ptr<btCapsuleShape> shape;
    std::unique_ptr<btPairCachingGhostObject> ghost;
    std::unique_ptr<btKinematicCharacterController> controller;
    float halfHeight = 0.0f;
};

BulletCharacterBaseline::BulletCharacterBaseline(const Vec3& feet, float radius, float height,
                                                 float stepOffset)
    : parts_(std::make_unique<Parts>()) {
    parts_->world = &PhysicsWorld::Current().detail().dynamics();
    // Bullet's controller reads its ghost's pairs right after moving it, so pairs must be found
    // at once rather than at the next step.
    static_cast<btDbvtBroadphase*>(parts_->world->getBroadphase())->m_deferedcollide = false;
    parts_->halfHeight = 0.5f * height;
    parts_->shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
    parts_->ghost = std::make_unique<btPairCachingGhostObject>();
    parts_->ghost->setCollisionShape(parts_->shape.get());
    parts_->ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    parts_->ghost->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), ToBt(feet + Vec3(0, parts_->halfHeight, 0))));
    parts_->controller = std::make_unique<btKinematicCharacterController>(
        parts_->ghost.get(), parts_->shape.get(), stepOffset, btVector3(0, 1, 0));
    // The controller's constructor turns its ghost from its own default up axis (z) to the one
    // given, which would lay the upright capsule along z; stand it up again.
    btTransform upright = parts_->ghost->getWorldTransform();
    upright.setRotation(btQuaternion::getIdentity());
    parts_->ghost->setWorldTransform(upright);
    parts_->controller->setGravity(btVector3(0, -9.81f, 0));
    parts_->world->addCollisionObject(parts_->ghost.get(), btBroadphaseProxy::CharacterFilter,
                                      btBroadphaseProxy::AllFilter);
}

BulletCharacterBaseline::~BulletCharacterBaseline() {
    parts_->world->removeCollisionObject(parts_->ghost.get());
}

void BulletCharacterBaseline::Move(const Vec3& displacement, float step) {
    parts_->controller->setWalkDirection(ToBt(displacement));
    parts_->controller->updateAction(parts_->world, step);
}

void BulletCharacterBaseline::Warp(const Vec3& feet) {
    parts_->controller->warp(ToBt(feet + Vec3(0, parts_->halfHeight, 0)));
}

Vec3 BulletCharacterBaseline::feet() const {
    return FromBt(parts_->ghost->getWorldTransform().getOrigin()) - Vec3(0, parts_->halfHeight, 0);
}

bool BulletCharacterBaseline::onGround() const {
    return parts_->controller->onGround();
}

}  // namespace engine
