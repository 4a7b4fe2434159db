/*
 * Keeps a running due time for frames and returns the time left until it.
 */
#include "app/FramePacer.h"

namespace app {
namespace {

constexpr int kDefaultRate = 60;

FramePacer::Clock::duration PeriodOf(int rate) {
    // EffectiveRate never returns 0, so the division is defined.
    return std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::seconds(1)) /
           FramePacer::EffectiveRate(rate);
}

}  // namespace

int FramePacer::EffectiveRate(int targetFrameRate) {
    return targetFrameRate > 0 ? targetFrameRate : kDefaultRate;
}

FramePacer::FramePacer(int targetFrameRate, Clock::time_point start)
    : period_(PeriodOf(targetFrameRate)), due_(start) {}

void FramePacer::SetRate(int targetFrameRate) {
    period_ = PeriodOf(targetFrameRate);
}

FramePacer::Clock::duration FramePacer::WaitAfterFrame(Clock::time_point now) {
    due_ += period_;
    // With a 10 ms period and a frame due at 110, work done at 104 waits 6; at 115 it waits 0 and
    // keeps 110; at 125 the schedule restarts from 125.
    if (now - due_ > period_) {
        due_ = now;
    }
    return due_ > now ? due_ - now : Clock::duration::zero();
}

}  // namespace app
