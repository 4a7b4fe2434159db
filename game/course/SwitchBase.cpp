/*
 * Turns a push into a short animation and then an action. PushButton lets a push through only from
 * Standby, PressButton starts the button's tween, and the tween's completion enters Pressed, where
 * SetCurrentState may remove the collider and then calls OnPressed. FenceSwitch and CrasherSwitch
 * override that hook, so their trap starts once the button is down, not on contact. Nothing here
 * leads out of Pressed, so later pushes are ignored with or without isPressOnce.
 */
#include "game/course/SwitchBase.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/tween/Tween.h"

namespace game {

using State = SwitchBase::State;

void SwitchBase::PushButton() {
    if (_currentState == State::Standby) {
        PressButton();
    }
}

void SwitchBase::PressButton() {
    // Checked before the state changes, so a switch without a button stays in Standby and never
    // reaches OnPressed.
    if (!button) {
        return;
    }
    SetCurrentState(State::BeingPressed);
    // The tween belongs to the button; the switch may go first.
    engine::Ref<SwitchBase> self(this);
    // The end is relative to the current local height: from 0.5, a press height of 0.2 ends at
    // 0.3, and a negative one raises the button. OutBack dips past the end before settling.
    engine::Tween::LocalMoveY(button.get(), button->localPosition().y - buttonPressHeight,
                              buttonPressDuration)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([self] {
            if (self) {
                self->SetCurrentState(State::Pressed);
            }
        });
}

void SwitchBase::SetCurrentState(State next) {
    if (next == _currentState) {
        return;
    }
    _currentState = next;
    if (next != State::Pressed) {
        return;
    }
    if (isPressOnce) {
        if (auto* collider = GetComponent<engine::Collider>()) {
            engine::Destroy(collider);
        }
    }
    OnPressed();
}

void FenceSwitch::OnPressed() {
    SwitchBase::OnPressed();
    if (fenceTrick) {
        // Has no effect unless the trap is in Standby, and the request is not kept for later.
        fenceTrick->StartClosing();
    }
}

void CrasherSwitch::OnPressed() {
    SwitchBase::OnPressed();
    if (crasherTrick) {
        crasherTrick->StartClosing();
    }
}

void RegisterSwitches(engine::ComponentRegistry& registry) {
    registry.AddEnum<State>("SwitchBase.State", {{"Standby", State::Standby},
                                                 {"BeingPressed", State::BeingPressed},
                                                 {"Pressed", State::Pressed}});
    registry.Add<SwitchBase>("SwitchBase")
        .Field("button", &SwitchBase::button, "the part that sinks when the switch is pressed")
        .Required()
        .Field("buttonPressHeight", &SwitchBase::buttonPressHeight,
               "how far the button sinks, units")
        .Range(-100, 100)
        .Field("buttonPressDuration", &SwitchBase::buttonPressDuration,
               "seconds the button takes to sink")
        .Range(0, 3600)
        .Field("isPressOnce", &SwitchBase::isPressOnce,
               "remove the switch's collider once pressed");
    registry.Add<FenceSwitch, SwitchBase>("FenceSwitch")
        .Field("fenceTrick", &FenceSwitch::fenceTrick, "the fence this switch closes");
    registry.Add<CrasherSwitch, SwitchBase>("CrasherSwitch")
        .Field("crasherTrick", &CrasherSwitch::crasherTrick, "the crusher this switch closes");
}

}  // namespace game
