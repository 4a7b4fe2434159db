#pragma once

#include "app/AutoplaySight.h"
#include "app/AutoplaySteering.h"

namespace app {

// A built-in player for headless runs and tests. Each frame it looks at the road ahead of the
// runner (the object tagged "Player"; AutoplaySight), decides where to be across the road and
// whether to jump (DecideSteering: toward coins, power-ups and speed-ups, clear of power-downs,
// switches, obstacles and crushers) and acts as a player would: it keeps a finger down and
// drags it sideways, lifting it at a screen's side to land it again in the middle, and taps
// Space to jump. Deterministic (the same stage and frames give the same input) and free of
// allocation per frame once a stage is gathered.
//
// Apply runs the three steps; a layer that changes what the pilot sees or does (a playtest's
// reaction delay or noise) calls Look, DecideSteering and Act itself.
class AutoplayPilot {
public:
    // Called at the start of each frame, before the input sample.
    void Apply(double time);

    // What the pilot sees now; null without a runner, or on the first frame, which only puts
    // the finger down.
    const PilotView* Look();
    // Turns a decision into this frame's input.
    void Act(const PilotDecision& decision);

private:
    AutoplaySight sight_;
    PilotView view_;
    bool pressed_ = false;
    bool jumpHeld_ = false;
    int liftedFrames_ = 0;
    float pointerX_ = 0.0f;
};

}  // namespace app
