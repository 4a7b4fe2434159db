#pragma once

#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace engine {
class ComponentRegistry;
}

namespace game {

// Base of input handlers: turns the primary pointer (mouse button 0 and the pointer position,
// which the first finger drives on a touch screen) and the touch count into gestures, and
// reports each through a notification that a concrete handler fills. Runs its state machine
// once per frame in Update; a handler that overrides Update calls the base.
//
// Gestures, in the order of their notifications:
//   - touch: OnTouchStarted, OnTouching every frame while held, OnTouchEnded on release;
//   - tap (released less than MouseStayingThreshold_ pixels from the start): as a touch, with
//     OnSingleTouchUp just before OnTouchEnded;
//   - with UseTouchAndDrag: a tap reports nothing on release and waits
//     TouchAndDragStandbyDuration_ seconds of game time for a second press. None comes:
//     OnSingleTouchUp (and no OnTouchEnded). One comes: OnTouchAndDragging every frame it is
//     held, then OnTouchEnded;
//   - pinch: OnPinching when a second finger lands and every frame while two are down. A touch
//     that turns into a pinch gets no OnTouchEnded; lifting one of the two fingers starts a new
//     touch where the other one is.
// A press released before the next frame leaves the tracker in TouchStarted until the next
// press, which then continues that touch. Positions are Screen pixels with z = 0.
class TouchScreenHandler : public engine::Component {
public:
    enum class State : std::int32_t {
        Idling = 0,
        TouchStarted = 1,
        Touching = 2,
        TouchEnded = 3,  // passed through on release, never stays
        Pinching = 4,
        TouchAndDragStandby = 5,
        TouchAndDragging = 6,
        TouchAndDragEnded = 7,  // passed through on release, never stays
    };

    // Pixels: the furthest a release may be from its press and still count as a tap (exclusive).
    static constexpr float MouseStayingThreshold_ = 20.0f;
    // Seconds of game time a tap waits for the press of a tap-then-drag.
    static constexpr float TouchAndDragStandbyDuration_ = 0.3f;

    void Update() override;

protected:
    State CurrentState() const { return _currentState; }
    engine::Vec3 StartMousePosition() const { return _startMousePosition; }
    engine::Vec3 LastMousePosition() const { return _lastMousePosition; }
    bool UseTouchAndDrag() const { return _useTouchAndDrag; }
    void SetUseTouchAndDrag(bool use) { _useTouchAndDrag = use; }

    virtual void OnTouchStarted(engine::Vec3 mousePosition) = 0;
    virtual void OnTouching(engine::Vec3 mousePosition) = 0;
    virtual void OnTouchEnded(engine::Vec3 mousePosition) = 0;
    virtual void OnSingleTouchUp(engine::Vec3 mousePosition) = 0;
    // The first and the second touch, in the order the fingers landed.
    virtual void OnPinching(const engine::Touch& touchZero, const engine::Touch& touchOne) {
        (void)touchZero;
        (void)touchOne;
    }
    virtual void OnTouchAndDragging(engine::Vec3 mousePosition, engine::Vec3 lastMousePosition) {
        (void)mousePosition;
        (void)lastMousePosition;
    }

private:
    // Runs the effects of entering `next` (which may pass on to another state) on a real change.
    void SetCurrentState(State next);

    State _currentState = State::Idling;
    engine::Vec3 _startMousePosition{0.0f};
    engine::Vec3 _lastMousePosition{0.0f};
    bool _useTouchAndDrag = false;
    float _touchAndDragStandbyTimestamp = 0.0f;
};

// Registers the State names and the abstract TouchScreenHandler, the base of the handlers.
void RegisterTouchScreenHandler(engine::ComponentRegistry& registry);

}  // namespace game
