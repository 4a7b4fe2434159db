/*
 * Drives a trap through a timed cycle: Standby, BeingClosed, Closed and, with a positive
 * openDuration, BeingOpened and Standby again. StartClosing admits a cycle; Close then records
 * where the bodies stand and builds one tween sequence that holds the slides and the later state
 * changes, so no per-frame update is needed. State changes go through SetCurrentState, which plays
 * the sounds and calls the hooks that CrasherTrick overrides to retag its obstacles. A trap that
 * does not open stays in Closed, where StartClosing no longer has any effect.
 */
#include "game/course/ClosureTrick.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace game {

using engine::Vec3;
using State = ClosureTrick::State;

namespace {

// Carries the body through the physics engine, so that what stands in the way is pushed; the
// tween stops with the body.
engine::Tween Slide(engine::Rigidbody* body, const Vec3& end, float duration, engine::Ease ease) {
    // Both lambdas hold a raw pointer and rely on the body also being passed as the tween's owner.
    return engine::Tween::Vector3([body] { return body->position(); },
                                  [body](const Vec3& at) { body->MovePosition(at); }, end, duration,
                                  body)
        .SetEase(ease);
}

}  // namespace

void ClosureTrick::Start() {
    engine::Component::Start();
    _obstacleInitialPositions.assign(obstacles.size(), Vec3(0.0f));
}

void ClosureTrick::StartClosing() {
    if (_currentState == State::Standby) {
        Close();
    }
}

void ClosureTrick::SetCurrentState(State next) {
    if (next == _currentState) {
        return;
    }
    // The state is stored before the sound and the hook, so a hook that reads CurrentState sees
    // the new state, and a StartClosing called from a hook is ignored. BeingOpened and Standby are
    // entered silently.
    _currentState = next;
    if (next == State::BeingClosed) {
        if (startClosingSE) {
            startClosingSE->Play();
        }
        OnStartClosing();
    } else if (next == State::Closed) {
        if (closedSE) {
            closedSE->Play();
        }
        OnClosed();
    }
}

void ClosureTrick::Close() {
    if (obstacles.empty()) {
        return;
    }
    // Leaving Standby first makes StartClosing turn away further calls until the cycle ends. Only
    // an empty list stops a cycle; a list of empty references still runs through the states.
    SetCurrentState(State::BeingClosed);
    // A trap closed before its first frame (by a scene manager's Start) has not sized it yet.
    _obstacleInitialPositions.resize(obstacles.size(), Vec3(0.0f));

    struct Slider {
        engine::Rigidbody* body;
        // Place in `obstacles`, needed because skipped entries make the slider list shorter: with
        // the middle one of three empty, the second slider has index 2.
        std::size_t index;
        Vec3 destination;
    };
    std::vector<Slider> sliders;
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        engine::Rigidbody* body = obstacles[i].get();
        if (!body) {
            continue;
        }
        // Recorded anew in each cycle, in world space, as the place the opening slide returns to.
        _obstacleInitialPositions[i] = body->position();
        const engine::Transform* frame = body->transform()->parent();
        if (!frame) {
            continue;
        }
        const float localX = body->transform()->localPosition().x;
        // The sign of local X tells the side: with closeDeltaX 2, an obstacle at 5 goes to 3 and
        // one at -5 goes to -3. One at exactly 0 moves toward positive X.
        const float direction = localX > 0.0f ? -1.0f : 1.0f;
        // The end point lies on the parent's X axis, with local Y and Z of 0. It is turned into
        // world space once, for MovePosition, so a parent that moves during the cycle is not
        // followed.
        sliders.push_back(
            {body, i, frame->TransformPoint({localX + direction * closeDeltaX, 0.0f, 0.0f})});
    }

    // Bound to the trap, so the callbacks never outlive it.
    engine::Sequence sequence = engine::Sequence::Create(this);
    for (const Slider& slider : sliders) {
        sequence.Insert(
            0.0f, Slide(slider.body, slider.destination, closeDuration, engine::Ease::InOutCubic));
    }
    sequence.InsertCallback(closeDuration, [this] { SetCurrentState(State::Closed); });
    if (openDuration <= 0.0f) {
        return;
    }
    // Due at the same moment as Closed, so opening begins as soon as the trap is shut: with
    // closeDuration 1 and openDuration 2, it is shut at 1 s and back in Standby at 3 s.
    sequence.InsertCallback(closeDuration, [this] { SetCurrentState(State::BeingOpened); });
    for (const Slider& slider : sliders) {
        // From the closing's end rather than from the body, whose last move lands a step later.
        sequence.Insert(closeDuration, Slide(slider.body, _obstacleInitialPositions[slider.index],
                                             openDuration, engine::Ease::InOutSine)
                                           .SetFrom(slider.destination));
    }
    sequence.InsertCallback(closeDuration + openDuration,
                            [this] { SetCurrentState(State::Standby); });
}

// Runs while Close is still setting up, before any slide is built, so the obstacles carry the tag
// from their first movement.
void CrasherTrick::OnStartClosing() {
    ClosureTrick::OnStartClosing();
    TagObstacles("Killer");
}

void CrasherTrick::OnClosed() {
    ClosureTrick::OnClosed();
    // The tag is not set again for the opening slide, so the obstacles move back untagged.
    TagObstacles("Untagged");
}

void CrasherTrick::TagObstacles(const char* tag) {
    for (const engine::Ref<engine::Rigidbody>& obstacle : obstacles) {
        if (obstacle) {
            obstacle->gameObject()->SetTag(tag);
        }
    }
}

void RegisterClosureTricks(engine::ComponentRegistry& registry) {
    registry.AddEnum<State>("ClosureTrick.State", {{"Standby", State::Standby},
                                                   {"BeingClosed", State::BeingClosed},
                                                   {"Closed", State::Closed},
                                                   {"BeingOpened", State::BeingOpened}});
    registry.Add<ClosureTrick>("ClosureTrick")
        .Field("obstacles", &ClosureTrick::obstacles, "the bodies that slide across the road")
        .Required()
        .Field("closeDeltaX", &ClosureTrick::closeDeltaX,
               "how far the obstacles slide toward the centre line, local units")
        .Range(-1000, 1000)
        .Field("closeDuration", &ClosureTrick::closeDuration, "seconds closing takes")
        .Range(0, 3600)
        .Field("openDuration", &ClosureTrick::openDuration,
               "seconds the trap stays closed before opening; 0 or less: stays closed")
        .Range(-3600, 3600)
        .Field("startClosingSE", &ClosureTrick::startClosingSE, "sound played as closing starts")
        .Field("closedSE", &ClosureTrick::closedSE, "sound played once closed");
    registry.Add<FenceTrick, ClosureTrick>("FenceTrick");
    registry.Add<CrasherTrick, ClosureTrick>("CrasherTrick");
}

}  // namespace game
