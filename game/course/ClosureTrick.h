#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine {
class AudioSource;
class ComponentRegistry;
class Rigidbody;
}  // namespace engine

namespace game {

// A trap of physical obstacles on both sides of the road that slide toward the middle of their
// parent's frame, optionally slide back open, and play a sound when they start and when they are
// shut. The slides go through the rigidbodies' MovePosition, so they push what stands in the way.
//
// An obstacle without a parent transform has no frame to close in: it stays where it is while
// the rest of the cycle (states, sounds, notifications, tags) runs as for the others, so a
// misplaced obstacle never jumps across the stage.
class ClosureTrick : public engine::Component {
public:
    enum class State : std::int32_t { Standby = 0, BeingClosed = 1, Closed = 2, BeingOpened = 3 };

    std::vector<engine::Ref<engine::Rigidbody>> obstacles;
    // Slide toward the frame's centre line, in the frame's local units.
    float closeDeltaX = 0.0f;
    float closeDuration = 0.0f;
    // 0 or less: the trap stays closed.
    float openDuration = 0.0f;
    engine::Ref<engine::AudioSource> startClosingSE;
    engine::Ref<engine::AudioSource> closedSE;

    State CurrentState() const { return _currentState; }
    // Runs a closing cycle from Standby; ignored in any other state and without obstacles.
    void StartClosing();

    void Start() override;

protected:
    // Entering BeingClosed and Closed, after the state's sound; empty here.
    virtual void OnStartClosing() {}
    virtual void OnClosed() {}

private:
    void SetCurrentState(State next);
    void Close();

    State _currentState = State::Standby;
    std::vector<engine::Vec3> _obstacleInitialPositions;
};

// The barrier across the road; behaves exactly as the base.
class FenceTrick : public ClosureTrick {};

// Obstacles that are deadly ("Killer") while they close and harmless ("Untagged") once shut.
class CrasherTrick : public ClosureTrick {
protected:
    void OnStartClosing() override;
    void OnClosed() override;

private:
    void TagObstacles(const char* tag);
};

// Registers the State names and ClosureTrick, FenceTrick and CrasherTrick.
void RegisterClosureTricks(engine::ComponentRegistry& registry);

}  // namespace game
