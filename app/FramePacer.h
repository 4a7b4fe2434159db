#pragma once

#include <chrono>

namespace app {

// Paces a loop to a frame rate by telling it how long to sleep. Frames are due one period after
// the one before, not after the last wake-up, so sleeps that overshoot do not add up; a loop
// that falls more than a period behind starts afresh instead of rushing frames to catch up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The rate a loop runs at for a target frame rate: the target, or 60 when it is 0 or less.
    static int EffectiveRate(int targetFrameRate);

    FramePacer(int targetFrameRate, Clock::time_point start);

    Clock::duration period() const { return period_; }
    // Keeps the schedule when the rate is unchanged.
    void SetRate(int targetFrameRate);
    // Called when a frame's work is done at `now`: how long to wait for the next frame's start.
    Clock::duration WaitAfterFrame(Clock::time_point now);

private:
    Clock::duration period_;
    Clock::time_point due_;
};

}  // namespace app
