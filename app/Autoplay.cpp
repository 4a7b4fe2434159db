#include "app/Autoplay.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace app {
namespace {

// World units a drag across the whole screen moves the runner.
constexpr float kDragUnitsPerScreen = 17.5f;
constexpr float kProbeReach = 12.0f;
constexpr float kProbeStep = 0.5f;
// Share of the remaining offset corrected each frame: smooth, yet quick on a 60 Hz clock.
constexpr float kGain = 0.25f;

bool RoadAt(const engine::Vec3& point, int roadMask) {
    engine::RaycastHit hit;
    return engine::Physics::Raycast(point + engine::Vec3(0.0f, 1.0f, 0.0f),
                                    engine::Vec3(0.0f, -1.0f, 0.0f), hit, 3.0f, roadMask);
}

// Sideways offset, along the runner's right axis, of the middle of the road span under it.
std::optional<float> OffsetToRoadCentre(const engine::Transform& runner, int roadMask) {
    const engine::Vec3 origin = runner.position();
    const engine::Vec3 right = runner.right();
    if (!RoadAt(origin, roadMask)) {
        return std::nullopt;
    }
    float left = 0.0f;
    while (left > -kProbeReach && RoadAt(origin + right * (left - kProbeStep), roadMask)) {
        left -= kProbeStep;
    }
    float rightEdge = 0.0f;
    while (rightEdge < kProbeReach && RoadAt(origin + right * (rightEdge + kProbeStep), roadMask)) {
        rightEdge += kProbeStep;
    }
    return (left + rightEdge) * 0.5f;
}

}  // namespace

void AutoplayPilot::Apply(double time) {
    (void)time;
    const float width = static_cast<float>(engine::Screen::width());
    const float y = static_cast<float>(engine::Screen::height()) / 3.0f;
    if (!pressed_) {
        pointerX_ = width * 0.5f;
        engine::InputDevice::MoveMouse({pointerX_, y});
        engine::InputDevice::PressMouseButton(0);
        pressed_ = true;
        return;
    }
    engine::GameObject* runner = engine::GameObject::FindWithTag("Player");
    if (!runner) {
        return;
    }
    // By layer number: a mask from names builds a list each frame.
    const int road = engine::Physics::NameToLayer("Road");
    const std::optional<float> offset =
        OffsetToRoadCentre(*runner->transform(), road >= 0 ? 1 << road : 0);
    if (!offset || std::abs(*offset) < 0.05f) {
        return;
    }
    const float target = pointerX_ + *offset * kGain * width / kDragUnitsPerScreen;
    if (target < 0.0f || target > width) {
        // Out of screen: lift the finger; it lands in the middle next frame.
        engine::InputDevice::ReleaseMouseButton(0);
        pressed_ = false;
        return;
    }
    pointerX_ = target;
    engine::InputDevice::MoveMouse({pointerX_, y});
}

}  // namespace app
