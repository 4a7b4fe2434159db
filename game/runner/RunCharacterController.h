#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "game/runner/RunCharacterAnimationController.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class CharacterController;
class Collider;
class ComponentRegistry;
}  // namespace engine

namespace game {

class CurvePart;
class RunCharacterController;
class StageItem;

// What a runner met, as traces and tools see it (not for game logic): an item collected, a
// speed-up that began and one that ended. `item` is the collected item (Collected only).
struct RunnerEncounter {
    enum class Kind { Collected, SpeedUpStarted, SpeedUpEnded };
    Kind kind = Kind::Collected;
    const RunCharacterController* runner = nullptr;
    const StageItem* item = nullptr;
    float multiplier = 1.0f;
    float duration = 0.0f;
};

// The player's runner: at every physics step it reads the pointer, builds one displacement
// (forward along its facing or a curve, sideways from the player's drag, away from an obstacle,
// down by gravity, up and forward in a jump), moves its character controller by it and updates
// its animation state from ground contact and speed. Road-edge sensing keeps it on the road.
class RunCharacterController : public RunCharacterAnimationController {
public:
    enum class DirectionControlMode : std::int32_t { KeepForward = 0, RotatingDirection = 1 };
    enum class RotateDirection : std::int32_t { None = 0, Left = 1, Right = 2 };

    static constexpr float ThresholdWalkSpeed_ = 3.0f;
    static constexpr float AnimatorConfig_WalkingSpeed = 2.0f;
    static constexpr float AnimatorConfig_RunningSpeed = 4.0f;
    static constexpr engine::Vec3 SensorOriginOffset_{0.0f, 5.0f, 0.0f};
    static constexpr engine::Vec3 SensorLookAtOffset_{0.0f, 0.0f, 5.0f};
    static constexpr float SensorDeltaAngleY_ = 10.0f;
    static constexpr int SensorRaysPerDirection_ = 5;
    static constexpr engine::Vec3 s_ZeroVector3{0.0f, 0.0f, 0.0f};

    // Walk forward on its own; otherwise only while the Up key is held.
    bool autoWalking = false;
    DirectionControlMode directionControlMode = DirectionControlMode::KeepForward;

    engine::CollisionFlags LastCollisionFlags() const;
    bool IsGrounded() const;
    bool IsOnCurve() const;
    bool IsDestinationSet() const { return !_destinationList.empty(); }
    std::vector<engine::Vec3> Destinations() const { return _destinationList; }
    void SetDestinations(const std::vector<engine::Vec3>& destinations);
    // The first waypoint, or zero when there is none.
    engine::Vec3 CurrentDestination() const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // Probes the road ahead and may turn the runner; reports whether the nearest probe straight
    // ahead found no road. Called by the motion only while the runner is grounded.
    void AvoidFalling(bool& isNoGroundInFront);
    // The index of the first of `numRaycast` probes toward `lookAt` (turned by `deltaAngles`
    // about `origin`) that finds no road, or -1 when all find it.
    int DetectGroundEdge(const engine::Vec3& origin, const engine::Vec3& lookAt,
                         const engine::Vec3& deltaAngles, int numRaycast, bool nearToFar);

    // Ends the runner as defeated: controller off, capsule collider removed, state Dead (once);
    // OnDefeated() every time.
    void Defeated();

    // Sees every encounter of every runner, in the order they happen.
    using EncounterObserver = engine::Event<const RunnerEncounter&>;
    static EncounterObserver& OnAnyEncounter();

    // Items are collected within this distance of their object's position, once per collider.
    static constexpr float PickUpDistance = 1.5f;

protected:
    float PowerThreshold_Dull = 0.3f;

    // Notification points for subclasses; empty here.
    virtual void OnEnterToGate(engine::Collider* other) { (void)other; }
    virtual void OnTriggerEnterWithStageBonus(engine::Collider* other) { (void)other; }
    virtual void OnPowerUp(float deltaPower) { (void)deltaPower; }
    virtual void OnPowerDown(float deltaPower) { (void)deltaPower; }
    virtual void OnStageItemDestroy(StageItem* stageItem, int data) {
        (void)stageItem;
        (void)data;
    }
    virtual void OnDefeated() {}
    virtual void OnFinished() {}
    virtual void OnReadyToStartBonusStage() {}
    virtual void OnArriveAtDestination(int restOfDestinations) { (void)restOfDestinations; }
    virtual void OnPowerChanged(float current, float prev);
    virtual bool IsDullState(float currentPower) const {
        return currentPower < PowerThreshold_Dull;
    }

    // Collects the item on a "StageItem" collider once the runner is within PickUpDistance:
    // counters by kind, the notification, then the item's exit with OnStageItemDestroy as its
    // callback. Each collider counts once; one met too far away is tried again while it stays.
    void OnGetStageItem(engine::Collider* other);
    void ManageMotion(engine::Vec3& motion, bool& moving);
    bool DetectSidewayLocalMotion(engine::Vec3& localMotion);
    bool IsPointOnGround(const engine::Vec3& point) const;
    void CheckFalling(bool& stateChanged);
    engine::Routine JumpRoutine();
    engine::Routine SpeedUp(float multiplier, float duration);

    engine::Ref<engine::CharacterController> _characterController;
    engine::Vec3 _jumpAcceleration{0.0f};
    bool _touchStarted = false;
    engine::Vec3 _lastMousePosition{0.0f};
    // The last "Obstacle" touched during a move; used and cleared by the next physics step.
    struct ObstacleHit {
        engine::ControllerColliderHit hit;
        engine::Ref<engine::Collider> collider;
    };
    std::optional<ObstacleHit> _obstacleHit;
    engine::Ref<CurvePart> _currentCurvePart;
    int _roadLayerMask = 0;
    std::vector<engine::Vec3> _destinationList;
    float _startTimeOfRotating = -1.0f;
    // Trigger colliders already handled once, by instance id (never cleared).
    std::vector<std::uint64_t> _stageItemColliderList;
    std::vector<std::uint64_t> _gateColliderList;
    std::vector<std::uint64_t> _curveColliderList;

private:
    void UpdateStateFromSpeed(bool moving, bool stateChanged);
    // The turn the probes and the player ask for; None when nothing asks.
    RotateDirection ChooseTurn(int front, int left, int right, const engine::Vec3& origin,
                               const engine::Vec3& lookAt);
    void Turn(RotateDirection direction);
    void AlignWithRoad();
};

void RegisterRunCharacterController(engine::ComponentRegistry& registry);

}  // namespace game
