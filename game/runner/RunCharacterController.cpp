/*
 * Moves a runner along the road in fixed steps and reacts to what it touches. FixedUpdate lets
 * ManageMotion build one displacement from travel, steering, obstacle push, gravity and jump,
 * passes it to the character controller, then picks the next state from the collision flags and
 * the speed. ManageMotion itself runs before the move, so its grounded test rests on the previous
 * one. Trigger callbacks feed the same fields: they set the current curve, change the speed and
 * list collider ids so that an encounter counts once. Raycasts on the road layer decide where
 * steering may go.
 */
#include "game/runner/RunCharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Screen.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/course/StageItem.h"
#include "game/runner/CurvePart.h"
#include "game/runner/Vector3Extensions.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace game {

using engine::Input;
using engine::KeyCode;
using engine::Vec3;
namespace math = engine::math;
using State = RunCharacterAnimationController::State;

// Without a controller this reports no contact, so the runner never counts as grounded and
// CheckFalling moves it from a ground state to Falling.
engine::CollisionFlags RunCharacterController::LastCollisionFlags() const {
    return _characterController ? _characterController->collisionFlags()
                                : engine::CollisionFlags::None;
}

bool RunCharacterController::IsGrounded() const {
    return engine::HasFlag(LastCollisionFlags(), engine::CollisionFlags::Below);
}

bool RunCharacterController::IsOnCurve() const {
    return static_cast<bool>(_currentCurvePart);
}

// Replaces whatever is left of the old route. The points are visited from the front, and
// LateUpdate removes each as it is reached.
void RunCharacterController::SetDestinations(const std::vector<Vec3>& destinations) {
    _destinationList = destinations;
}

// The zero vector for an empty list looks the same as a real destination at the origin, so callers
// here ask IsDestinationSet() first.
Vec3 RunCharacterController::CurrentDestination() const {
    return _destinationList.empty() ? s_ZeroVector3 : _destinationList.front();
}

void RunCharacterController::Awake() {
    RunCharacterAnimationController::Awake();
    _characterController = GetComponent<engine::CharacterController>();
    _roadLayerMask = engine::LayerMask::GetMask("Road");
}

void RunCharacterController::Start() {
    RunCharacterAnimationController::Start();
    // The change event tells only of later changes, so the look for the power the runner starts
    // with is set here.
    SetIsDull(IsDullState(CharacterPowerManager::Instance()->CurrentPower()));
}

void RunCharacterController::OnEnable() {
    RunCharacterAnimationController::OnEnable();
    CharacterPowerManager::Instance()->OnPowerChanged().AddListener(
        engine::Listener<float, float>::Bind(this, &RunCharacterController::OnPowerChanged));
    EventManager::Instance()->StartListening(
        EventNames::OnReadyToStartBonusStage,
        engine::Listener<>::Bind(this, &RunCharacterController::OnReadyToStartBonusStage));
}

// Builds the same object and method bindings as OnEnable, so that each listener added there is
// taken off again and a disabled runner gets no more calls.
void RunCharacterController::OnDisable() {
    RunCharacterAnimationController::OnDisable();
    CharacterPowerManager::Instance()->OnPowerChanged().RemoveListener(
        engine::Listener<float, float>::Bind(this, &RunCharacterController::OnPowerChanged));
    EventManager::Instance()->StopListening(
        EventNames::OnReadyToStartBonusStage,
        engine::Listener<>::Bind(this, &RunCharacterController::OnReadyToStartBonusStage));
}

void RunCharacterController::OnPowerChanged(float current, float prev) {
    (void)prev;
    SetIsDull(IsDullState(current));
}

namespace {
// Adds the collider's id unless it is already listed; true when it was new.
bool HandleOnce(std::vector<std::uint64_t>& handled, const engine::Collider* collider) {
    const std::uint64_t id = collider->InstanceId();
    if (std::find(handled.begin(), handled.end(), id) != handled.end()) {
        return false;
    }
    handled.push_back(id);
    return true;
}

// Truncated toward zero; values beyond the int range saturate and a NaN counts nothing.
int WholeCoins(float point) {
    // Written as a negated "less than" so that a NaN, which fails every comparison, also enters
    // this branch. The bound is the largest float below 2^31, so the cast below stays within int:
    // 3.9 gives 3 and -3.9 gives -3.
    if (!(std::abs(point) < 2147483520.0f)) {
        return std::isnan(point) ? 0 : (point < 0.0f ? INT32_MIN : INT32_MAX);
    }
    return static_cast<int>(point);
}
}  // namespace

// One observer is shared by all runners and created on the first call; the event carries the
// runner, so a listener can tell whose encounter it was.
RunCharacterController::EncounterObserver& RunCharacterController::OnAnyEncounter() {
    static EncounterObserver observer;
    return observer;
}

void RunCharacterController::OnTriggerEnter(engine::Collider* other) {
    RunCharacterAnimationController::OnTriggerEnter(other);
    if (other->CompareTag("StageItem")) {
        OnGetStageItem(other);
    } else if (other->CompareTag("Gate")) {
        // Listing the collider's id makes a gate count once for this runner, even if the runner
        // leaves it and enters again.
        if (HandleOnce(_gateColliderList, other)) {
            OnEnterToGate(other);
        }
    } else if (other->CompareTag("Curve")) {
        if (HandleOnce(_curveColliderList, other)) {
            _currentCurvePart = other->GetComponent<CurvePart>();
        }
    } else if (other->CompareTag("PowerUp")) {
        engine::Destroy(other->gameObject());
        StartRoutine(SpeedUp(2.0f, 5.0f));
    }
    // Stands outside the chain above because it depends on the phase as well as the tag: outside
    // the bonus phase these colliders are ignored.
    if (IsStageBonusPhase() && other->CompareTag("StageBonus")) {
        OnTriggerEnterWithStageBonus(other);
    }
}

// An item's trigger can be entered while its centre is still beyond PickUpDistance, so the test is
// repeated while the contact lasts.
void RunCharacterController::OnTriggerStay(engine::Collider* other) {
    RunCharacterAnimationController::OnTriggerStay(other);
    if (other->CompareTag("StageItem")) {
        OnGetStageItem(other);
    }
}

// Runs from both the enter and the stay callback, so it must take an item at most once. Observers
// hear of the item before its effect is applied, and finishing the item comes last.
void RunCharacterController::OnGetStageItem(engine::Collider* other) {
    const std::uint64_t id = other->InstanceId();
    if (std::find(_stageItemColliderList.begin(), _stageItemColliderList.end(), id) !=
        _stageItemColliderList.end()) {
        return;
    }
    // This test precedes the listing on purpose: an item that is still too far away stays unlisted
    // and is tried again on the next stay callback.
    if (glm::distance(other->transform()->position(), transform()->position()) > PickUpDistance) {
        return;
    }
    // Listed before the component is looked up, so a collider without a StageItem is not searched
    // again on each stay callback.
    _stageItemColliderList.push_back(id);
    auto* item = other->GetComponent<StageItem>();
    if (!item) {
        return;
    }
    OnAnyEncounter().Invoke({RunnerEncounter::Kind::Collected, this, item});
    switch (item->itemType) {
        case StageItem::ItemType::PowerUp:
            CharacterPowerManager::Instance()->AddPower(item->point);
            OnPowerUp(item->point);
            break;
        // Unlike PowerUp, this kind leaves the power manager alone and only calls the runner's own
        // hook.
        case StageItem::ItemType::PowerUpZombie:
            OnPowerUp(item->point);
            break;
        case StageItem::ItemType::PowerDown:
            CharacterPowerManager::Instance()->LosePower(item->point);
            OnPowerDown(item->point);
            break;
        case StageItem::ItemType::Coin:
            CoinManager::Instance()->Earn(WholeCoins(item->point));
            break;
        case StageItem::ItemType::Switch:
            break;
    }
    // The item may call back seconds later, when this runner may be gone.
    engine::Ref<RunCharacterController> self(this);
    item->Finish([self](StageItem* stageItem, int data) {
        if (self) {
            self->OnStageItemDestroy(stageItem, data);
        }
    });
}

void RunCharacterController::OnTriggerExit(engine::Collider* other) {
    RunCharacterAnimationController::OnTriggerExit(other);
    if (other->CompareTag("FinishPoint")) {
        // The finish counts when the runner leaves the trigger, not when it enters. The state
        // change comes first, so the bus event goes out before OnFinished runs.
        SetCurrentState(State::Finish);
        OnFinished();
    } else if (other->CompareTag("Curve")) {
        _currentCurvePart.Reset();
    }
}

// Scales the speed for a while and then divides by the same factor instead of restoring a saved
// value, so boosts can overlap: with two boosts of 2, a speed of 4 goes to 8, then 16, and each
// ending takes back only its own factor. A multiplier of zero or less is refused, since zero could
// not be divided out again.
engine::Routine RunCharacterController::SpeedUp(float multiplier, float duration) {
    if (multiplier <= 0.0f) {
        co_return;
    }
    speed *= multiplier;
    OnAnyEncounter().Invoke(
        {RunnerEncounter::Kind::SpeedUpStarted, this, nullptr, multiplier, duration});
    co_await engine::WaitForSeconds{duration};
    speed /= multiplier;
    OnAnyEncounter().Invoke(
        {RunnerEncounter::Kind::SpeedUpEnded, this, nullptr, multiplier, duration});
}

// The controller and capsule are taken away only on the first call, while OnDefeated runs on each
// call, so an override must cope with being called again.
void RunCharacterController::Defeated() {
    if (CurrentState() != State::Dead) {
        if (_characterController) {
            _characterController->SetEnabled(false);
        }
        engine::Destroy(GetComponent<engine::CapsuleCollider>());
        SetCurrentState(State::Dead);
    }
    OnDefeated();
}

void RunCharacterController::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    RunCharacterAnimationController::OnControllerColliderHit(hit);
    if (hit.collider && hit.collider->CompareTag("Obstacle")) {
        // Keeps only the latest obstacle hit, for ManageMotion to use. The separate Ref to the
        // collider lets that code test whether the obstacle still exists before reading its
        // position.
        _obstacleHit = ObstacleHit{hit, engine::Ref<engine::Collider>(hit.collider)};
    }
}

void RunCharacterController::FixedUpdate() {
    RunCharacterAnimationController::FixedUpdate();
    // After the finish the whole step is skipped, gravity included, so the runner stays where it
    // is unless something else moves it.
    if (CurrentState() == State::Finish || CurrentState() == State::StageBonusEnd) {
        return;
    }
    const bool held = Input::GetMouseButton(0);
    // A press only records where the pointer is. Steering is measured from that point, so a new
    // touch does not throw the runner sideways.
    if (_touchStarted && !held) {
        _touchStarted = false;
        _lastMousePosition = s_ZeroVector3;
    } else if (!_touchStarted && held) {
        _touchStarted = true;
        _lastMousePosition = Input::mousePosition();
    }

    Vec3 motion{0.0f};
    bool moving = false;
    ManageMotion(motion, moving);
    // Cleared after ManageMotion has used it and before Move, so that a hit reported during this
    // move is kept for the next step.
    _obstacleHit.reset();
    if (_characterController) {
        _characterController->Move(motion);
    }
    bool stateChanged = false;
    // Has to follow Move, because it judges the contacts of the move just made.
    CheckFalling(stateChanged);
    UpdateStateFromSpeed(moving, stateChanged);
}

// Switches between Idling, Walking and Running and keeps the playback speed in line with the
// travel speed; other states are left alone. The stateChanged flag protects a landing: the motion
// was worked out while still airborne, so moving is false, and without the flag a runner just set
// to Running would drop to Idling in the same step.
void RunCharacterController::UpdateStateFromSpeed(bool moving, bool stateChanged) {
    const bool fast = speed > ThresholdWalkSpeed_;
    switch (CurrentState()) {
        case State::Running:
            if (moving && fast) {
                SetRunningAnimationSpeed(speed / AnimatorConfig_RunningSpeed);
            } else if (moving) {
                SetCurrentState(State::Walking);
            } else if (!stateChanged) {
                SetCurrentState(State::Idling);
            }
            break;
        case State::Walking:
            if (moving && !fast) {
                SetWalkingAnimationSpeed(speed / AnimatorConfig_WalkingSpeed);
            } else if (moving) {
                SetCurrentState(State::Running);
            } else if (!stateChanged) {
                SetCurrentState(State::Idling);
            }
            break;
        case State::Idling:
            if (moving) {
                SetCurrentState(fast ? State::Running : State::Walking);
            }
            break;
        default:
            break;
    }
}

// Builds the step's displacement. Travel and steering are worked out in the runner's own axes and
// turned into world axes once, while push, gravity and jump are added in world axes afterwards.
// Off the ground the keys and the pointer have no effect, so forward travel there comes from the
// jump alone.
void RunCharacterController::ManageMotion(Vec3& motion, bool& moving) {
    motion = s_ZeroVector3;
    moving = false;
    const float dt = engine::Time::deltaTime();
    engine::Transform* self = transform();
    if (IsGrounded()) {
        if (Input::GetKey(KeyCode::UpArrow) || autoWalking) {
            if (IsOnCurve()) {
                motion = _currentCurvePart->NextMotion(speed, self->position());
                // A zero motion has no direction to look along, so the rotation is kept in that
                // case.
                if (glm::dot(motion, motion) > 0.0f) {
                    self->SetRotation(math::LookRotation(motion, math::kUp));
                }
                // Back into the runner's axes, after the turn above, because the sideways shift is
                // added along local x and the result is converted to world axes below.
                motion = self->InverseTransformDirection(motion);
            } else {
                motion = {0.0f, 0.0f, speed * dt};
            }
            moving = true;
        }
        if (directionControlMode == DirectionControlMode::RotatingDirection) {
            bool ignored = false;
            AvoidFalling(ignored);
        } else if (!DetectSidewayLocalMotion(motion) && !IsOnCurve()) {
            bool noGroundInFront = false;
            AvoidFalling(noGroundInFront);
            // With no road under the nearest front sample the forward travel is dropped, so the
            // runner stops at the edge instead of walking off.
            if (noGroundInFront) {
                motion = s_ZeroVector3;
            }
        }
        if (moving) {
            motion = self->TransformDirection(motion);
        }
        if (Input::GetKeyDown(KeyCode::Space) &&
            (CurrentState() == State::Running || CurrentState() == State::Walking)) {
            StartRoutine(JumpRoutine());
        }
    }
    if (_obstacleHit && _obstacleHit->collider) {
        const Vec3 toObstacle = math::NormalizedOrZero(
            _obstacleHit->collider->transform()->position() - self->position());
        const Vec3 right = self->right();
        // Pushes away from the side the obstacle's centre lies on; one straight ahead gives a dot
        // product of 0 and pushes left. The vertical part is dropped so that a tilted runner is
        // not lifted, and the push is scaled like a forward step: 0.08 units at speed 4 and a step
        // of 0.02 seconds.
        const Vec3 push = glm::dot(toObstacle, right) >= 0.0f ? -right : right;
        motion += Vec3(push.x, 0.0f, push.z) * speed * dt;
    }
    // Added to a displacement, gravity times dt acts as a steady fall speed rather than a growing
    // one: at -9.81 the runner sinks 9.81 units per second.
    motion += engine::Physics::gravity() * dt;
    if (CurrentState() == State::Jumping) {
        motion += self->TransformDirection(_jumpAcceleration) * dt;
    }
}

// Adds a shift along local x, toward the next destination or after the pointer, and returns true
// only if it was applied. The result must still lie over road; otherwise localMotion is left
// untouched.
bool RunCharacterController::DetectSidewayLocalMotion(Vec3& localMotion) {
    float dx = 0.0f;
    float k = 0.0f;
    engine::Transform* self = transform();
    if (autoWalking && IsDestinationSet()) {
        dx = self->InverseTransformDirection(CurrentDestination() - self->position()).x;
        // Steers in proportion to the sideways gap: 2 units off at speed 4 and a step of 0.02
        // seconds gives a shift of 0.08.
        k = engine::Time::deltaTime() * speed * 0.5f;
    } else if (_touchStarted) {
        dx = Input::mousePosition().x - _lastMousePosition.x;
        // Scaled by the screen width, so the same share of the screen moves the runner equally far
        // on any display: dragging a tenth of the width gives 1.75 units.
        k = 17.5f / static_cast<float>(engine::Screen::width());
    }
    if (std::abs(dx) <= 0.01f) {
        return false;
    }
    const Vec3 candidate = localMotion + Vec3(k * dx, 0.0f, 0.0f);
    if (!IsPointOnGround(self->position() + self->TransformDirection(candidate))) {
        // The pointer reference stays: the refused distance is applied once the road allows.
        return false;
    }
    localMotion = candidate;
    _lastMousePosition = Input::mousePosition();
    return true;
}

// The ray runs from 0.5 above the point to 0.5 below it, so small slopes and steps in the road
// still count as ground.
bool RunCharacterController::IsPointOnGround(const Vec3& point) const {
    engine::RaycastHit hit;
    return engine::Physics::Raycast(point + Vec3(0.0f, 0.5f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit,
                                    1.0f, _roadLayerMask);
}

// Falling starts only when the last move touched nothing at all; contact with a wall alone is not
// a fall. Jumping is not among the states tested, so taking off is not mistaken for one. The flag
// tells UpdateStateFromSpeed that the state was chosen in this step.
void RunCharacterController::CheckFalling(bool& stateChanged) {
    stateChanged = false;
    const State state = CurrentState();
    if ((state == State::Idling || state == State::Walking || state == State::Running) &&
        LastCollisionFlags() == engine::CollisionFlags::None) {
        SetCurrentState(State::Falling);
        stateChanged = true;
    }
    if (CurrentState() == State::Falling && IsGrounded()) {
        if (!autoWalking) {
            SetCurrentState(State::Idling);
        } else {
            SetCurrentState(speed > ThresholdWalkSpeed_ ? State::Running : State::Walking);
        }
        stateChanged = true;
    }
}

engine::Routine RunCharacterController::JumpRoutine() {
    SetCurrentState(State::Jumping);
    float elapsedTime = 0.0f;
    const float jumpUpDuration = 0.8f;
    const float gravityY = engine::Physics::gravity().y;
    _jumpAcceleration = {0.0f, -1.4f * gravityY, speed};
    while (elapsedTime < jumpUpDuration) {
        elapsedTime += engine::Time::deltaTime();
        co_await engine::WaitForNextFrame{};
    }
    _jumpAcceleration.y = gravityY / -3.0f;
    for (;;) {
        if (IsGrounded()) {
            _jumpAcceleration = s_ZeroVector3;
            SetCurrentState(speed > ThresholdWalkSpeed_ ? State::Running : State::Walking);
            co_return;
        }
        // A jump that misses the road would never be grounded, so far below the course it is given
        // up and handled as a fall.
        if (transform()->position().y < -20.0f) {
            SetCurrentState(State::Falling);
            co_return;
        }
        co_await engine::WaitForNextFrame{};
    }
}

void RunCharacterController::LateUpdate() {
    RunCharacterAnimationController::LateUpdate();
    // Reached within 0.3 units, because a runner moving in steps seldom hits the exact point. The
    // handler gets the number of destinations still left, 0 for the last; at most one is removed
    // per frame.
    if (IsDestinationSet() && glm::distance(transform()->position(), CurrentDestination()) < 0.3f) {
        _destinationList.erase(_destinationList.begin());
        OnArriveAtDestination(static_cast<int>(_destinationList.size()));
    }
}

// Looks for the end of the road along one direction. The look-at point is turned around the sensor
// origin, and rays go from the origin through samples spaced evenly from the runner to that point:
// four rays give 0.25, 0.5, 0.75 and 1 of the way. Returns the index of the first sample without
// road, where 0 is nearest the runner, or -1 if each ray finds road.
int RunCharacterController::DetectGroundEdge(const Vec3& origin, const Vec3& lookAt,
                                             const Vec3& deltaAngles, int numRaycast,
                                             bool nearToFar) {
    const Vec3 target = Vector3Extensions::RotatePointAroundPivot(lookAt, origin, deltaAngles);
    for (int i = 0; i < numRaycast; ++i) {
        const int index = nearToFar ? i : numRaycast - 1 - i;
        const float t =
            math::Clamp01(static_cast<float>(index + 1) / static_cast<float>(numRaycast));
        const Vec3 position = transform()->position();
        const Vec3 sample = position + (target - position) * t;
        const Vec3 direction = sample - origin;
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin, math::NormalizedOrZero(direction), hit,
                                      glm::length(direction) * 2.5f, _roadLayerMask)) {
            return index;
        }
    }
    return -1;
}

// Probes ahead and to both sides, then either turns the runner or lets it drift back in line with
// the road. The flag reports the urgent case, no road at the nearest front sample, and the caller
// decides whether to stop for it.
void RunCharacterController::AvoidFalling(bool& isNoGroundInFront) {
    engine::Transform* self = transform();
    const Vec3 origin = self->TransformPoint(SensorOriginOffset_);
    const Vec3 lookAt = self->TransformPoint(SensorLookAtOffset_);
    const int front =
        DetectGroundEdge(origin, lookAt, s_ZeroVector3, SensorRaysPerDirection_, true);
    isNoGroundInFront = front == 0;
    const int left = DetectGroundEdge(origin, lookAt, {0.0f, -SensorDeltaAngleY_, 0.0f},
                                      SensorRaysPerDirection_, true);
    const int right = DetectGroundEdge(origin, lookAt, {0.0f, SensorDeltaAngleY_, 0.0f},
                                       SensorRaysPerDirection_, true);
    const RotateDirection direction = ChooseTurn(front, left, right, origin, lookAt);
    if (direction == RotateDirection::None) {
        AlignWithRoad();
        return;
    }
    // A negative time means no turn is under way. The start is kept while turning goes on, so the
    // ramp in Turn builds up instead of starting over each step.
    if (_startTimeOfRotating < 0.0f) {
        _startTimeOfRotating = engine::Time::time();
    }
    if (CurrentState() != State::Running && CurrentState() != State::Walking) {
        AlignWithRoad();
        return;
    }
    Turn(direction);
}

// Picks a turn from the three sensor results, in which -1 means road all the way and a larger
// index means an edge farther off. The player steers only while front and sides are clear; near an
// edge the sensors take over.
RunCharacterController::RotateDirection RunCharacterController::ChooseTurn(int front, int left,
                                                                           int right,
                                                                           const Vec3& origin,
                                                                           const Vec3& lookAt) {
    // A side edge counts as near only at the two closest samples, 0 and 1, so running beside an
    // edge a little farther off leaves the player in control.
    auto sideClear = [](int index) { return index == -1 || index >= 2; };
    if (front == -1 && sideClear(left) && sideClear(right)) {
        bool wantLeft = Input::GetKey(KeyCode::LeftArrow);
        bool wantRight = Input::GetKey(KeyCode::RightArrow);
        if (directionControlMode == DirectionControlMode::RotatingDirection && _touchStarted) {
            const Vec3 pointer = Input::mousePosition();
            wantLeft = wantLeft || pointer.x < _lastMousePosition.x;
            wantRight = wantRight || pointer.x > _lastMousePosition.x;
            // The reference follows the pointer, so dragging turns the runner only while the
            // pointer keeps moving; one held still asks for no turn. If both directions are asked
            // for, left wins.
            _lastMousePosition = pointer;
        }
        if (wantLeft) {
            return RotateDirection::Left;
        }
        if (wantRight) {
            return RotateDirection::Right;
        }
        // Reset only here: a turn that switches direction near an edge keeps its rate.
        _startTimeOfRotating = -1.0f;
        return RotateDirection::None;
    }
    // An edge is near: turn toward the side where the road reaches farther.
    if (left == right) {
        const int left90 =
            DetectGroundEdge(origin, lookAt, {0.0f, -90.0f, 0.0f}, SensorRaysPerDirection_, true);
        const int right90 =
            DetectGroundEdge(origin, lookAt, {0.0f, 90.0f, 0.0f}, SensorRaysPerDirection_, true);
        if (left90 == right90) {
            return RotateDirection::None;
        }
        if (left90 == -1) {
            return RotateDirection::Left;
        }
        if (right90 == -1) {
            return RotateDirection::Right;
        }
        return left90 > right90 ? RotateDirection::Left : RotateDirection::Right;
    }
    // The -1 cases must be handled before the comparison, because as a number -1 would rank the
    // clear side as the worst. Otherwise the farther edge wins: left 3 and right 1 turns left.
    if (left == -1) {
        return RotateDirection::Left;
    }
    if (right == -1) {
        return RotateDirection::Right;
    }
    return left > right ? RotateDirection::Left : RotateDirection::Right;
}

void RunCharacterController::Turn(RotateDirection direction) {
    const float now = engine::Time::time();
    const float dt = engine::Time::deltaTime();
    float ramp = 1.0f;
    if (_startTimeOfRotating > 0.0f) {
        // Eases the turn in: the sine reaches its full value after about 0.79 seconds, and speeds
        // below 4 reduce the rate further. At speed 2, with 0.25 seconds passed, the ramp is
        // sin(0.5) * 0.5, about 0.24 of angularSpeed.
        ramp = std::sin(std::min(math::kPi / 2.0f, 2.0f * (now - _startTimeOfRotating + dt))) *
               std::min(1.0f, speed * 0.25f);
    }
    const float degrees =
        ramp * angularSpeed * dt * (direction == RotateDirection::Left ? -1.0f : 1.0f);
    transform()->Rotate({0.0f, degrees, 0.0f}, engine::Space::Self);
}

// Turns the runner gently toward the forward axis of the road piece it stands on. This needs the
// road collider to sit under a parent whose forward axis follows the road; without road or parent
// nothing is turned.
void RunCharacterController::AlignWithRoad() {
    engine::Transform* self = transform();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(self->position() + Vec3(0.0f, 0.5f, 0.0f),
                                  Vec3(0.0f, -1.0f, 0.0f), hit, 1.0f, _roadLayerMask)) {
        return;
    }
    engine::Transform* section = hit.transform() ? hit.transform()->parent() : nullptr;
    if (!section) {
        return;
    }
    const float gap = math::SignedAngle(self->forward(), section->forward(), math::kUp);
    if (std::abs(gap) > 0.01f) {
        // Turns by a share of the remaining gap, so it slows as it nears the line: a gap of 10
        // degrees and a step of 0.02 seconds gives 0.2 degrees.
        self->Rotate({0.0f, gap * engine::Time::deltaTime(), 0.0f}, engine::Space::Self);
    }
}

void RegisterRunCharacterController(engine::ComponentRegistry& registry) {
    using Mode = RunCharacterController::DirectionControlMode;
    registry.AddEnum<Mode>(
        "RunCharacterController.DirectionControlMode",
        {{"KeepForward", Mode::KeepForward}, {"RotatingDirection", Mode::RotatingDirection}});
    // Adds only the two settings of this class; speed and angularSpeed are registered with the
    // base component, named as the second type argument.
    registry.Add<RunCharacterController, RunCharacterAnimationController>("RunCharacterController")
        .Field("autoWalking", &RunCharacterController::autoWalking,
               "walk forward on its own; off: only while the Up key is held")
        .Field("directionControlMode", &RunCharacterController::directionControlMode,
               "KeepForward: a drag moves sideways; RotatingDirection: a drag turns")
        .Requires<engine::CharacterController>();
}

}  // namespace game
