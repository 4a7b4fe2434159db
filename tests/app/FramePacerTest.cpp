#include "app/FramePacer.h"

#include <gtest/gtest.h>

namespace {

using app::FramePacer;
using std::chrono::milliseconds;
using Clock = FramePacer::Clock;

constexpr Clock::duration PeriodOf(int rate) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / rate;
}

constexpr Clock::duration kPeriod = PeriodOf(60);

TEST(FramePacer, TargetsOfZeroOrLessRunAtSixty) {
    struct Case {
        int target;
        int rate;
    };
    for (const Case c : {Case{-1, 60}, Case{0, 60}, Case{30, 30}, Case{144, 144}}) {
        EXPECT_EQ(FramePacer::EffectiveRate(c.target), c.rate) << c.target;
        EXPECT_EQ(FramePacer(c.target, Clock::time_point{}).period(), PeriodOf(c.rate)) << c.target;
    }
}

TEST(FramePacer, FramesStartOnePeriodApartWhateverTheWorkAndTheSleepsTook) {
    const Clock::time_point start{};
    FramePacer pacer(60, start);
    // Work of 5 ms: the rest of the period is waited.
    EXPECT_EQ(pacer.WaitAfterFrame(start + milliseconds(5)), kPeriod - milliseconds(5));
    // That sleep overshot by 2 ms and the next frame's work took 5 ms: 2 ms less wait, so the
    // frame after still starts two periods after the first.
    const Clock::time_point second = start + kPeriod + milliseconds(2);
    EXPECT_EQ(pacer.WaitAfterFrame(second + milliseconds(5)), kPeriod - milliseconds(7));
}

TEST(FramePacer, ALateFrameCatchesUpButAStallStartsAfresh) {
    const Clock::time_point start{};
    FramePacer pacer(60, start);
    // Half a period late: no wait, and the schedule stays.
    const Clock::time_point late = start + kPeriod + kPeriod / 2;
    EXPECT_EQ(pacer.WaitAfterFrame(late), Clock::duration::zero());
    EXPECT_EQ(pacer.WaitAfterFrame(late + milliseconds(1)), kPeriod / 2 - milliseconds(1));

    // A stall of a second: no burst of short frames afterwards, a full period from now.
    const Clock::time_point stalled = start + std::chrono::seconds(1);
    EXPECT_EQ(pacer.WaitAfterFrame(stalled), Clock::duration::zero());
    EXPECT_EQ(pacer.WaitAfterFrame(stalled + milliseconds(4)), kPeriod - milliseconds(4));
}

TEST(FramePacer, ANewRateTakesEffectFromTheNextFrame) {
    const Clock::time_point start{};
    FramePacer pacer(60, start);
    pacer.SetRate(30);
    EXPECT_EQ(pacer.WaitAfterFrame(start + milliseconds(10)), PeriodOf(30) - milliseconds(10));
}

}  // namespace
