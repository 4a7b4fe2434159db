#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/course/ClosureTrick.h"

#include <cstdint>

namespace engine {
class ComponentRegistry;
class Transform;
}  // namespace engine

namespace game {

// A floor switch: pushed once, its button sinks along its local Y and, when it is down, the
// switch is Pressed for good and notifies OnPressed (which closes the wired trap). A switch
// without a button never works.
class SwitchBase : public engine::Component {
public:
    enum class State : std::int32_t { Standby = 0, BeingPressed = 1, Pressed = 2 };

    engine::Ref<engine::Transform> button;
    float buttonPressHeight = 0.0f;
    float buttonPressDuration = 0.5f;
    // Removes the collider on the switch's object once it is Pressed.
    bool isPressOnce = false;

    State CurrentState() const { return _currentState; }
    // Starts the press from Standby; ignored in any other state.
    void PushButton();

protected:
    // Entering Pressed; empty here. Overrides call the base first.
    virtual void OnPressed() {}

private:
    void SetCurrentState(State next);
    void PressButton();

    State _currentState = State::Standby;
};

class FenceSwitch : public SwitchBase {
public:
    engine::Ref<FenceTrick> fenceTrick;

protected:
    void OnPressed() override;
};

class CrasherSwitch : public SwitchBase {
public:
    engine::Ref<CrasherTrick> crasherTrick;

protected:
    void OnPressed() override;
};

// Registers the State names and SwitchBase, FenceSwitch and CrasherSwitch (after the tricks).
void RegisterSwitches(engine::ComponentRegistry& registry);

}  // namespace game
