#include "app/FrameFigures.h"

#include <gtest/gtest.h>

namespace {

using app::FrameFigures;

constexpr double kPeriod = 1.0 / 60.0;

TEST(FrameFigures, SaysNothingBeforeAFrame) {
    EXPECT_EQ(FrameFigures(kPeriod).Format(), "");
}

TEST(FrameFigures, QuantilesOfTheWorkRateAndLateFrames) {
    FrameFigures figures(kPeriod);
    // Twenty frames of 1..20 ms of work; two of them took two periods (missed their slot), one
    // took just under one and a half.
    for (int i = 1; i <= 20; ++i) {
        double length = kPeriod;
        if (i == 7 || i == 19) {
            length = 2.0 * kPeriod;
        } else if (i == 8) {
            length = 1.49 * kPeriod;
        }
        figures.Add(length, i / 1000.0, i == 3 ? 41 : 12);
    }
    EXPECT_EQ(figures.frames(), 20);
    // 20 frames in 22.49 periods: 53.4 fps. Nearest rank: the median is the 10th of 20, the
    // 95th percentile the 19th.
    EXPECT_EQ(figures.Format(),
              "window: 20 frames in 0.4 s (53.4 fps); work per frame 10.0 ms median, 19.0 ms 95th "
              "percentile, 20.0 ms worst; 2 frames late; up to 41 draw calls");
}

TEST(FrameFigures, OneFrameIsItsOwnMedianAndWorst) {
    FrameFigures figures(kPeriod);
    figures.Add(6.0 * kPeriod, 0.004, 5);
    EXPECT_EQ(figures.Format(),
              "window: 1 frame in 0.1 s (10.0 fps); work per frame 4.0 ms median, 4.0 ms 95th "
              "percentile, 4.0 ms worst; 1 frame late; up to 5 draw calls");
}

}  // namespace
