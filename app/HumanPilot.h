#pragma once

#include "app/Autoplay.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <deque>
#include <utility>

namespace app {

// How a player's hand falls short of the pilot's, for a skill from 0 (a beginner) to 1 (plays
// as the pilot does).
struct Imperfection {
    // Seconds between the pilot's drag and the finger's.
    float reactionDelay = 0.0f;
    // Share of each drag that the finger carries out (a late hand that over-corrected would
    // swing the runner from side to side, which players do not).
    float dragShare = 1.0f;
    // Spread of the finger's wobble, in screen widths.
    float noise = 0.0f;
    // How often the finger stops following for a moment, per second, and for how long at most.
    float missesPerSecond = 0.0f;
    float longestMiss = 0.0f;

    static Imperfection ForSkill(float skill);
    bool perfect() const {
        return reactionDelay <= 0.0f && noise <= 0.0f && missesPerSecond <= 0.0f;
    }
};

// The autoplay pilot played through imperfect hands, as a playtest's stand-in for a player. The
// pilot decides as always; its finger presses and lifts reach the screen as they are, but its
// drags arrive late, partly, with a wobble, and now and then not at all for a moment. Every draw
// comes from the generator seeded at construction, so a seed plays the same run again.
//
// It hears the pilot through the input devices' observer, which it holds only while the pilot
// acts: do not use it beside an input recorder.
class HumanPilot {
public:
    HumanPilot(float skill, std::uint32_t seed);

    // Called at the start of each frame, before the input sample.
    void Apply(double time);

private:
    float Gaussian();
    float DelayedPilotX(double time) const;

    AutoplayPilot pilot_;
    Imperfection imperfection_;
    engine::RandomGenerator random_;
    // The pilot's finger positions by time since it last landed.
    std::deque<std::pair<double, float>> history_;
    float pilotX_ = 0.0f;
    float pilotY_ = 0.0f;
    bool held_ = false;
    float fingerX_ = 0.0f;
    float followedX_ = 0.0f;
    float wobble_ = 0.0f;
    double missUntil_ = -1.0;
    double lastTime_ = 0.0;
};

}  // namespace app
