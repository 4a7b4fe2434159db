/*
 * Turns a target object step by step in the physics update. Awake records the starting speed and
 * may start the turning; FixedUpdate then eases the speed and rotates by the current direction. In
 * sequential mode a trigger exit stops the prop, moves to the next branch and starts it again.
 * StartRotation and StopRotation are virtual, so a derived class can add to the starts and stops
 * made here.
 */
#include "game/course/AutoRotation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>

namespace game {

using Turn = AutoRotation::RotationDirection;
using Branch = AutoRotation::BranchType;

void AutoRotation::SetDirection(RotationDirection direction) {
    // Repeating the current direction keeps a raised speed; only a real change drops it back to
    // the initial one.
    if (direction == _direction) {
        return;
    }
    _direction = direction;
    accel = _initialAccel;
}

void AutoRotation::SetSequentialIndex(int index) {
    // The empty check also keeps the modulo below from dividing by zero.
    if (sequenceList.empty() || index == _sequentialIndex) {
        return;
    }
    _sequentialIndex = index % static_cast<int>(sequenceList.size());
}

Branch AutoRotation::CurrentBranch() const {
    // With an empty list even index 0 is out of range, so the result is Invalid, which DirectionOf
    // turns into None.
    if (_sequentialIndex < 0 || static_cast<std::size_t>(_sequentialIndex) >= sequenceList.size()) {
        return Branch::Invalid;
    }
    return sequenceList[static_cast<std::size_t>(_sequentialIndex)];
}

Turn AutoRotation::DirectionOf(Branch branch) {
    switch (branch) {
        case Branch::Left:
            return Turn::Anticlockwise;
        case Branch::Right:
            return Turn::Clockwise;
        default:
            return Turn::None;
    }
}

void AutoRotation::StartRotation(RotationDirection direction) {
    SetDirection(direction);
    if (direction != Turn::None) {
        _isRotating = true;
    }
}

void AutoRotation::StopRotation() {
    _isRotating = false;
}

void AutoRotation::Rotate(float angle) {
    if (engine::GameObject* target = targetObject.get()) {
        target->transform()->RotateAround(transform()->position(), rotationAxis, angle);
    }
}

void AutoRotation::ResetAcceleration() {
    accel = _initialAccel;
}

void AutoRotation::Awake() {
    engine::Component::Awake();
    // Recorded before StartRotation, because a change from the default Clockwise copies this value
    // back into accel; recorded later, that copy would be 0.
    _initialAccel = accel;
    // A sequential rotator starts here even when playOnAwake is false.
    if (!(playOnAwake || isSequential) || !targetObject) {
        return;
    }
    StartRotation(isSequential ? DirectionOf(CurrentBranch()) : initialDirection);
}

void AutoRotation::FixedUpdate() {
    engine::Component::FixedUpdate();
    if (!_isRotating) {
        return;
    }
    const float dt = engine::Time::deltaTime();
    // Only the excess over the initial speed decays. With an initial speed of 100, accel 200,
    // dampingRate 0.5 and dt 0.02, the excess of 100 loses 1 and accel becomes 199. The outer max
    // keeps the result from falling below the initial speed.
    const float excess = std::max(0.0f, accel - _initialAccel);
    accel = std::max(_initialAccel, accel - excess * dampingRate * dt);
    const float sign = _direction == Turn::Clockwise ? 1.0f : -1.0f;
    Rotate(sign * dt * accel);
}

void AutoRotation::OnTriggerExit(engine::Collider* other) {
    engine::Component::OnTriggerExit(other);
    if (!isSequential) {
        return;
    }
    // Stopped first because StartRotation with None does not clear the turning flag; this call is
    // what brings the prop to rest on a Straight branch.
    StopRotation();
    if (!sequenceList.empty()) {
        // With three entries, index 2 is followed by 0.
        SetSequentialIndex((_sequentialIndex + 1) % static_cast<int>(sequenceList.size()));
    }
    StartRotation(DirectionOf(CurrentBranch()));
}

void RegisterAutoRotation(engine::ComponentRegistry& registry) {
    registry.AddEnum<Turn>("AutoRotation.RotationDirection",
                           {{"Clockwise", Turn::Clockwise},
                            {"Anticlockwise", Turn::Anticlockwise},
                            {"None", Turn::None}});
    registry.AddEnum<Branch>("AutoRotation.BranchType", {{"Straight", Branch::Straight},
                                                         {"Left", Branch::Left},
                                                         {"Right", Branch::Right},
                                                         {"Invalid", Branch::Invalid}});
    registry.Add<AutoRotation>("AutoRotation")
        .Field("accel", &AutoRotation::accel,
               "turning speed in degrees per second (its value at creation is the initial speed)")
        .Range(-100000, 100000)
        .Field("dampingRate", &AutoRotation::dampingRate,
               "per second, 0..1: how fast a speed above the initial one decays back to it")
        .Range(0, 1)
        .Field("rotationAxis", &AutoRotation::rotationAxis,
               "world axis turned about, through this object")
        .Field("playOnAwake", &AutoRotation::playOnAwake,
               "a free rotator starts turning at creation")
        .Field("targetObject", &AutoRotation::targetObject,
               "the object that turns; empty: nothing turns")
        .Required()
        .Field("initialDirection", &AutoRotation::initialDirection,
               "the way a free rotator starts: Clockwise, Anticlockwise, None")
        .Field(
            "isSequential", &AutoRotation::isSequential,
            "turn toward the next branch of sequenceList each time a collider leaves the trigger")
        .Field("sequenceList", &AutoRotation::sequenceList,
               "branches in order: Left turns anticlockwise, Right clockwise, Straight stops");
}

}  // namespace game
