#include "app/Autoplay.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

#include <cmath>

namespace app {
namespace {

// World units a drag across the whole screen moves the runner.
constexpr float kDragUnitsPerScreen = 17.5f;
// Share of the remaining offset corrected each frame: smooth, yet quick on a 60 Hz clock.
constexpr float kGain = 0.25f;
constexpr float kDeadZone = 0.05f;
// Frames the finger stays up when lifted: a frame may run no physics step, and a runner that
// never saw the finger up would take the landing for a drag across half the screen.
constexpr int kLiftFrames = 3;

}  // namespace

void AutoplayPilot::Apply(double time) {
    (void)time;
    if (const PilotView* view = Look()) {
        Act(DecideSteering(*view));
    }
}

const PilotView* AutoplayPilot::Look() {
    const float width = static_cast<float>(engine::Screen::width());
    if (!pressed_ && liftedFrames_ > 0) {
        --liftedFrames_;
        return nullptr;
    }
    if (!pressed_) {
        // A finger lands in the middle (it also leaves a start prompt).
        pointerX_ = width * 0.5f;
        engine::InputDevice::MoveMouse(
            {pointerX_, static_cast<float>(engine::Screen::height()) / 3.0f});
        engine::InputDevice::PressMouseButton(0);
        pressed_ = true;
        return nullptr;
    }
    const engine::GameObject* runner = engine::GameObject::FindWithTag("Player");
    if (!runner) {
        return nullptr;
    }
    sight_.Look(*runner, view_);
    return &view_;
}

void AutoplayPilot::Act(const PilotDecision& decision) {
    if (jumpHeld_) {
        engine::InputDevice::ReleaseKey(engine::KeyCode::Space);
        jumpHeld_ = false;
    } else if (decision.jump) {
        engine::InputDevice::PressKey(engine::KeyCode::Space);
        jumpHeld_ = true;
    }
    if (!pressed_ || std::abs(decision.lateralOffset) < kDeadZone) {
        return;
    }
    const float width = static_cast<float>(engine::Screen::width());
    const float target = pointerX_ + decision.lateralOffset * kGain * width / kDragUnitsPerScreen;
    if (target < 0.0f || target > width) {
        // Out of screen: lift the finger and land it in the middle.
        engine::InputDevice::ReleaseMouseButton(0);
        pressed_ = false;
        liftedFrames_ = kLiftFrames;
        return;
    }
    pointerX_ = target;
    engine::InputDevice::MoveMouse(
        {pointerX_, static_cast<float>(engine::Screen::height()) / 3.0f});
}

}  // namespace app
