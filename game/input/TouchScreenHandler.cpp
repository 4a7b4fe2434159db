/*
 * Runs a state machine over the pointer and the touch count and reports gestures through virtual
 * hooks. Update reads the input once per frame and picks the transition, while SetCurrentState
 * carries out what entering a state involves. Both share the start position, which decides whether
 * a release is a tap, and the last position, against which movement is measured.
 */
#include "game/input/TouchScreenHandler.h"

#include "engine/core/Time.h"
#include "engine/reflect/ComponentRegistry.h"

#include <glm/geometric.hpp>

namespace game {

using engine::Input;
using State = TouchScreenHandler::State;

void TouchScreenHandler::SetCurrentState(State next) {
    if (next == _currentState) {
        return;
    }
    // The state is stored before any hook runs, so a hook that reads CurrentState sees the new
    // one, and the nested calls below compare against it.
    _currentState = next;
    const engine::Vec3 p = Input::mousePosition();
    switch (next) {
        case State::Idling:
            _startMousePosition = engine::Vec3(0.0f);
            _lastMousePosition = engine::Vec3(0.0f);
            break;
        case State::TouchStarted:
            _startMousePosition = p;
            _lastMousePosition = p;
            OnTouchStarted(p);
            break;
        case State::Touching:
            // The last position is updated after the hook, so that within it LastMousePosition
            // still gives the previous point.
            OnTouching(p);
            _lastMousePosition = p;
            break;
        case State::TouchEnded:
            // Only the two end points count: a pointer that wanders far and returns is still a
            // tap. A press at (100, 100) released at (112, 116) is exactly 20 pixels away and is
            // not one.
            if (glm::distance(_startMousePosition, p) < MouseStayingThreshold_) {
                if (_useTouchAndDrag) {
                    // Leaving here skips both notifications below; whether this was a single tap
                    // is settled in the standby state.
                    SetCurrentState(State::TouchAndDragStandby);
                    break;
                }
                OnSingleTouchUp(p);
            }
            OnTouchEnded(p);
            SetCurrentState(State::Idling);
            break;
        case State::Pinching:
            OnPinching(Input::GetTouch(0), Input::GetTouch(1));
            break;
        case State::TouchAndDragStandby:
            _touchAndDragStandbyTimestamp = engine::Time::time();
            _lastMousePosition = p;
            break;
        // Entering reports nothing. The first OnTouchAndDragging comes from the next Update that
        // finds the button held, measured from the point where the tap lifted.
        case State::TouchAndDragging:
            break;
        case State::TouchAndDragEnded:
            OnTouchEnded(p);
            SetCurrentState(State::Idling);
            break;
    }
}

void TouchScreenHandler::Update() {
    engine::Component::Update();
    // The count must be exactly two, so a third finger also takes the machine out of Pinching.
    const bool twoTouches = Input::touchCount() == 2;
    const bool held = Input::GetMouseButton(0);
    const bool pressedOrHeld = Input::GetMouseButtonDown(0) || held;
    switch (_currentState) {
        case State::Idling:
            if (twoTouches) {
                SetCurrentState(State::Pinching);
            } else if (pressedOrHeld) {
                SetCurrentState(State::TouchStarted);
            }
            break;
        case State::TouchStarted:
            if (twoTouches) {
                SetCurrentState(State::Pinching);
            } else if (held) {
                SetCurrentState(State::Touching);
            }
            break;
        case State::Touching:
            if (twoTouches) {
                SetCurrentState(State::Pinching);
            } else if (held) {
                const engine::Vec3 p = Input::mousePosition();
                OnTouching(p);
                _lastMousePosition = p;
            } else {
                SetCurrentState(State::TouchEnded);
            }
            break;
        case State::Pinching:
            if (twoTouches) {
                OnPinching(Input::GetTouch(0), Input::GetTouch(1));
            } else if (held) {
                // Entering TouchStarted resets the start and last positions, so the remaining
                // finger is measured from where it is now and not from before the pinch.
                SetCurrentState(State::TouchStarted);
            } else {
                SetCurrentState(State::Idling);
            }
            break;
        case State::TouchAndDragStandby:
            // The timeout is tested before the press. After a tap lifted at 2.0 seconds, a press
            // seen at 2.2 starts a drag, while one first seen at 2.4 finds the wait over: the tap
            // is reported, and the press can start a new touch on the next frame if still held.
            if (engine::Time::time() - _touchAndDragStandbyTimestamp >=
                TouchAndDragStandbyDuration_) {
                OnSingleTouchUp(Input::mousePosition());
                SetCurrentState(State::Idling);
            } else if (pressedOrHeld) {
                SetCurrentState(State::TouchAndDragging);
            }
            break;
        // The touch count is not consulted here, so a second finger does not turn the drag into a
        // pinch.
        case State::TouchAndDragging:
            if (held) {
                const engine::Vec3 p = Input::mousePosition();
                OnTouchAndDragging(p, _lastMousePosition);
                _lastMousePosition = p;
            } else {
                SetCurrentState(State::TouchAndDragEnded);
            }
            break;
        case State::TouchEnded:
        case State::TouchAndDragEnded:
            break;
    }
}

void RegisterTouchScreenHandler(engine::ComponentRegistry& registry) {
    registry.AddEnum<State>("TouchScreenHandler.State",
                            {{"Idling", State::Idling},
                             {"TouchStarted", State::TouchStarted},
                             {"Touching", State::Touching},
                             {"TouchEnded", State::TouchEnded},
                             {"Pinching", State::Pinching},
                             {"TouchAndDragStandby", State::TouchAndDragStandby},
                             {"TouchAndDragging", State::TouchAndDragging},
                             {"TouchAndDragEnded", State::TouchAndDragEnded}});
    registry.Add<TouchScreenHandler>("TouchScreenHandler");
}

}  // namespace game
