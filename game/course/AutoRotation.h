#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine {
class ComponentRegistry;
class Collider;
class GameObject;
}  // namespace engine

namespace game {

// A rotating prop: turns `targetObject` about the world axis `rotationAxis` through this
// component's position, by `accel` degrees per second (a speed, despite the name), in the
// physics steps. A speed raised above the one it had at creation decays back toward it at
// `dampingRate` per second; a speed below it is raised to it at once.
//
// A free rotator starts at creation with `playOnAwake` (in `initialDirection`) or when told to.
// A sequential rotator walks `sequenceList` one entry per collider leaving the trigger on its
// object (any collider) and turns toward that branch's side: Left anticlockwise, Right
// clockwise, Straight stopped; it wraps around at the end and starts with entry 0 at creation.
//
// Positive angles follow the engine's convention: about the up axis, clockwise seen from above.
// A change of direction resets the speed to the initial one. Without a target nothing turns (the
// speed still decays). Costs one transform change of the target per physics step while turning.
class AutoRotation : public engine::Component {
public:
    enum class RotationDirection : std::int32_t { Clockwise = 0, Anticlockwise = 1, None = 2 };
    // Invalid: no branch is defined at the current position.
    enum class BranchType : std::int32_t { Straight = 0, Left = 1, Right = 2, Invalid = 3 };

    // Degrees per second; its value at creation becomes the initial speed.
    float accel = 1.0f;
    // Per second, 0..1: how fast a speed above the initial one decays back to it.
    float dampingRate = 0.0f;
    engine::Vec3 rotationAxis{0.0f, 1.0f, 0.0f};
    bool playOnAwake = false;
    engine::Ref<engine::GameObject> targetObject;
    RotationDirection initialDirection = RotationDirection::Clockwise;
    bool isSequential = false;
    std::vector<BranchType> sequenceList;

    RotationDirection Direction() const { return _direction; }
    bool IsRotating() const { return _isRotating; }
    float InitialAccel() const { return _initialAccel; }

    // Sets the direction (a new one resets the speed) and, unless it is None, starts turning.
    virtual void StartRotation(RotationDirection direction);
    virtual void StopRotation();
    // Turns the target once by `angle` degrees about the axis through this position.
    void Rotate(float angle);
    void ResetAcceleration();

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerExit(engine::Collider* other) override;

protected:
    float _initialAccel = 0.0f;

private:
    void SetDirection(RotationDirection direction);
    int SequentialIndex() const { return _sequentialIndex; }
    void SetSequentialIndex(int index);
    BranchType CurrentBranch() const;
    static RotationDirection DirectionOf(BranchType branch);

    RotationDirection _direction = RotationDirection::Clockwise;
    int _sequentialIndex = 0;
    bool _isRotating = false;
};

// Registers the RotationDirection and BranchType names and AutoRotation for stage files.
void RegisterAutoRotation(engine::ComponentRegistry& registry);

}  // namespace game
