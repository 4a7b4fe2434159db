#pragma once

#include "engine/core/LiveList.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/runner/RunCharacterAnimationController.h"

#include <vector>

namespace engine {
class CharacterController;
class Collider;
class ComponentRegistry;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

// A character that keeps its slot behind a moving target: at every physics step it walks toward
// a point fixed in the target's frame through its character controller, faces the target and
// picks idle, walk or run from the speed it actually reached. At start-up it keeps one body out
// of several prepared on it, so that copies of one template look different.
class FollowerCharacterController : public RunCharacterAnimationController {
public:
    static constexpr float ThresholdWalkSpeed_ = 3.2f;
    static constexpr float AnimatorConfig_WalkingSpeed = 2.0f;
    static constexpr float AnimatorConfig_RunningSpeed = 4.0f;

    // When set and it has children, its active children are the candidates (the inactive ones
    // are destroyed).
    engine::Ref<engine::Transform> geometryParent;
    std::vector<engine::Ref<engine::GameObject>> geometryCandidates;
    // Empty: the follower stands still.
    engine::Ref<engine::Transform> followTarget;
    // The slot, in the target's axes (rotated with it, not scaled).
    engine::Vec3 followTargetOffset{0.0f};
    // Distance from the slot from which the whole boost applies.
    float followOffset = 1.0f;

    // The body kept at start-up; negative chooses one at random. Out of range keeps none.
    int GeometryIndex() const { return _geometryIndex; }
    void SetGeometryIndex(int index) { _geometryIndex = index; }
    int FollowerIndex() const { return _followerIndex; }
    void SetFollowerIndex(int index) { _followerIndex = index; }
    // Extra speed far from the slot, in units per second.
    float BoostSpeed() const { return _boostSpeed; }
    void SetBoostSpeed(float speed) { _boostSpeed = speed; }

    // Turns the follower for good into a static step on the "Road" layer that runners walk on.
    void ModifyToStep();

    // How many followers are in play (enabled, on active objects) and how many of those follow
    // a target; the HUD reads it every frame, so it walks the followers, not the scene.
    struct Census {
        int inPlay = 0;
        int following = 0;
    };
    static Census TakeCensus();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;

protected:
    // At every trigger callback (enter and stay) with a collider tagged "Killer"; empty here.
    virtual void OnTriggerWithKiller(engine::Collider* killer) { (void)killer; }

    engine::Ref<engine::CharacterController> _characterController;

private:
    void ChooseGeometry();
    void Follow();
    void ComputeMotion(engine::Vec3& motion, bool& moving) const;
    void Animate(bool moving, float velocity);

    int liveSlot_ = -1;
    using LiveFollowers =
        engine::LiveList<FollowerCharacterController, &FollowerCharacterController::liveSlot_>;
    static LiveFollowers& Live();

    int _geometryIndex = -1;
    int _followerIndex = -1;
    float _boostSpeed = 0.0f;
    bool _isStepState = false;
};

// Registers the component (under RunCharacterAnimationController; needs a CharacterController).
void RegisterFollowerCharacterController(engine::ComponentRegistry& registry);

}  // namespace game
