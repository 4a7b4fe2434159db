#include "app/HumanPilot.h"

#include "engine/input/Input.h"
#include "engine/input/TimedInput.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// Human reaction to something seen is about a fifth of a second; beginners are slower.
constexpr float kSlowestReaction = 0.25f;
constexpr float kLeastDragShare = 0.5f;
constexpr float kMostNoise = 0.02f;
constexpr float kMostMissesPerSecond = 0.5f;
constexpr float kLongestMiss = 0.4f;
// How fast the wobble forgets itself, per frame: a hand drifts, it does not jitter.
constexpr float kWobbleMemory = 0.9f;

}  // namespace

Imperfection Imperfection::ForSkill(float skill) {
    const float lack = 1.0f - std::clamp(skill, 0.0f, 1.0f);
    Imperfection imperfection;
    imperfection.reactionDelay = kSlowestReaction * lack;
    imperfection.dragShare = 1.0f - (1.0f - kLeastDragShare) * lack;
    imperfection.noise = kMostNoise * lack;
    imperfection.missesPerSecond = kMostMissesPerSecond * lack;
    imperfection.longestMiss = kLongestMiss * lack;
    return imperfection;
}

HumanPilot::HumanPilot(float skill, std::uint32_t seed)
    : imperfection_(Imperfection::ForSkill(skill)), random_(seed) {}

float HumanPilot::Gaussian() {
    // The sum of four uniform draws is near enough to normal for a wobble, and costs no logs.
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        sum += random_.Range(-1.0f, 1.0f);
    }
    return sum * 0.866f;
}

float HumanPilot::DelayedPilotX(double time) const {
    const double seen = time - imperfection_.reactionDelay;
    float x = history_.empty() ? pilotX_ : history_.front().second;
    for (const auto& [at, position] : history_) {
        if (at > seen + 1e-9) {
            break;
        }
        x = position;
    }
    return x;
}

void HumanPilot::Apply(double time) {
    if (imperfection_.perfect()) {
        pilot_.Apply(time);
        return;
    }
    bool landed = false;
    engine::InputDevice::SetObserver([&](const engine::TimedInput& input) {
        using Kind = engine::TimedInput::Kind;
        if (input.kind == Kind::PointerDown) {
            landed = true;
            held_ = true;
        } else if (input.kind == Kind::PointerUp) {
            held_ = false;
        }
        pilotX_ = input.position.x;
        pilotY_ = input.position.y;
    });
    pilot_.Apply(time);
    engine::InputDevice::SetObserver({});

    const float frame = static_cast<float>(time - lastTime_);
    lastTime_ = time;
    if (landed) {
        // A new landing starts a new drag: the finger is where the pilot put it down.
        history_.clear();
        fingerX_ = followedX_ = pilotX_;
        wobble_ = 0.0f;
    }
    if (!held_) {
        return;
    }
    history_.emplace_back(time, pilotX_);
    while (history_.size() > 1 && history_[1].first <= time - imperfection_.reactionDelay - 1e-9) {
        history_.pop_front();
    }
    if (time >= missUntil_ && random_.Value() < imperfection_.missesPerSecond * frame) {
        missUntil_ = time + random_.Range(0.05f, std::max(0.05f, imperfection_.longestMiss));
    }
    const float target = DelayedPilotX(time);
    if (time >= missUntil_) {
        fingerX_ += (target - followedX_) * imperfection_.dragShare;
    }
    followedX_ = target;
    const float width = static_cast<float>(engine::Screen::width());
    wobble_ = wobble_ * kWobbleMemory + Gaussian() * imperfection_.noise * width *
                                            std::sqrt(1.0f - kWobbleMemory * kWobbleMemory);
    fingerX_ = std::clamp(fingerX_, 0.0f, width);
    engine::InputDevice::MoveMouse({std::clamp(fingerX_ + wobble_, 0.0f, width), pilotY_});
}

}  // namespace app
