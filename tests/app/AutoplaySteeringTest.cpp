/*
 * Checks the autoplay's steering decision on small hand-made views of the road. Each view goes to
 * DecideSteering, and the tests look at the sideways offset and the jump it returns. Offsets are
 * checked against ranges, which leaves room for tuning, while jumps and repeated decisions must
 * match exactly.
 */
#include "app/AutoplaySteering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

using Kind = app::PilotView::Thing::Kind;

// A 6-wide road with the runner on its centre line at speed 6.
app::PilotView Road(std::initializer_list<app::PilotView::Thing> things) {
    app::PilotView view;
    view.onRoad = true;
    view.roadLeft = -3.0f;
    view.roadRight = 3.0f;
    view.canJump = true;
    view.speed = 6.0f;
    for (const auto& thing : things) {
        // The count serves as the next free slot and ends up as the number of things in the view.
        view.things[view.count++] = thing;
    }
    return view;
}

app::PilotView::Thing Coin(float x, float z, float height = 0.0f) {
    return {Kind::Wanted, x, z, height, 1.2f};
}
app::PilotView::Thing PowerDown(float x, float z) {
    return {Kind::Avoided, x, z, 0.0f, 1.2f};
}
app::PilotView::Thing Barrier(float x, float z) {
    return {Kind::Avoided, x, z, 0.0f, 0.7f};
}

TEST(AutoplaySteeringTest, SteersTowardWhatItWantsAndClearOfWhatItAvoids) {
    struct Case {
        std::string what;
        app::PilotView view;
        float low;  // the offset chosen lies in [low, high]
        float high;
    };
    // The lone power-down sits on the centre line of a symmetric road, yet its range accepts the
    // left side alone, down to the road's edge at -3. In the next case a coin at 2 tips the choice
    // to the right.
    const Case cases[] = {
        {"nothing ahead: stays on the centre line", Road({}), -0.05f, 0.05f},
        {"a coin two lanes right", Road({Coin(2.0f, 6.0f)}), 1.2f, 2.4f},
        {"a power-down straight ahead", Road({PowerDown(0.0f, 4.0f)}), -3.0f, -1.9f},
        {"a power-down ahead, 1.9 being too close either way",
         Road({PowerDown(0.0f, 4.0f), Coin(2.0f, 4.0f)}), 1.9f, 2.4f},
        {"a coin behind a barrier in its lane is not worth the barrier",
         Road({Barrier(2.0f, 3.0f), Coin(2.0f, 5.0f)}), -0.7f, 0.6f},
        {"a barrier just ahead on the right keeps a left runner from crossing it",
         [] {
             // The road is shifted to run from -1 to 5 with the runner still at 0, so the coin at
             // 3.4 is on it and the barrier at 1.6 lies between the two. The range around 0 means
             // staying put.
             app::PilotView view = Road({Barrier(1.6f, 1.0f), Coin(3.4f, 1.5f)});
             view.roadLeft = -1.0f;
             view.roadRight = 5.0f;
             return view;
         }(),
         -0.4f, 0.2f},
        {"a far barrier does not outweigh near coins",
         Road({Coin(2.0f, 3.0f), Coin(2.0f, 5.0f), Barrier(2.0f, 20.0f)}), 1.2f, 2.4f},
        {"no road under the runner: no move", app::PilotView{}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const app::PilotDecision decision = app::DecideSteering(c.view);
        // Both bounds are inclusive, so the case without a road, with 0 for both, demands exactly
        // 0.
        EXPECT_GE(decision.lateralOffset, c.low) << c.what;
        EXPECT_LE(decision.lateralOffset, c.high) << c.what;
    }
}

TEST(AutoplaySteeringTest, JumpsJustInTimeForACoinInTheAir) {
    struct Case {
        std::string what;
        app::PilotView view;
        bool jump;
    };
    app::PilotView falling = Road({Coin(0.0f, 1.0f, 1.6f)});
    falling.canJump = false;
    // Each later case changes one thing in the first: distance, height, lane or the ability to
    // jump. At speed 6 a coin 1 ahead is reached in about 0.17 s, one 4 ahead in about 0.67 s.
    const Case cases[] = {
        {"a coin 1.6 up, 1 ahead: now", Road({Coin(0.0f, 1.0f, 1.6f)}), true},
        {"the same coin 4 ahead: not yet", Road({Coin(0.0f, 4.0f, 1.6f)}), false},
        {"a coin on the road", Road({Coin(0.0f, 1.0f)}), false},
        {"a coin in the air two lanes over", Road({Coin(2.0f, 1.0f, 1.6f)}), false},
        {"already in the air", falling, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::DecideSteering(c.view).jump, c.jump) << c.what;
    }
}

TEST(AutoplaySteeringTest, TheSameViewGivesTheSameDecision) {
    const app::PilotView view = Road({Coin(-2.0f, 5.0f), PowerDown(2.0f, 5.0f), Coin(0.0f, 9.0f)});
    const app::PilotDecision first = app::DecideSteering(view);
    for (int i = 0; i < 3; ++i) {
        const app::PilotDecision again = app::DecideSteering(view);
        // Compared exactly, without a tolerance: a decision that depended on earlier calls could
        // differ by very little.
        EXPECT_EQ(again.lateralOffset, first.lateralOffset);
        EXPECT_EQ(again.jump, first.jump);
    }
}

}  // namespace
