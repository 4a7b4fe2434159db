#pragma once

namespace app {

// A simple built-in player for headless runs: it keeps a finger down and drags the runner (the
// object tagged "Player") toward the centre line of the road under it, found by probing the
// "Road" layer across the runner's right axis. A drag that reaches the screen's side lifts the
// finger and lands it again in the middle, as a player would.
class AutoplayPilot {
public:
    // Called at the start of each frame, before the input sample.
    void Apply(double time);

private:
    bool pressed_ = false;
    float pointerX_ = 0.0f;
};

}  // namespace app
