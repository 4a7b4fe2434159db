/*
 * Tests colour comparison, blending and conversion between HSV and RGB. Equality allows a small
 * tolerance, so the blend tests can compare computed colours directly, while the conversion test
 * checks each channel against its own bound.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

using engine::Color;

namespace {

TEST(ColorTest, EqualityUsesTheSquaredDifferenceOverAllFourChannels) {
    // A difference of 0.000005 squares to 2.5e-11 and passes as equal; 0.0001 on the next line
    // squares to 1e-8 and does not.
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 1.0f), Color(0.500005f, 0.5f, 0.5f, 1.0f));
    EXPECT_NE(Color(0.5f, 0.5f, 0.5f, 1.0f), Color(0.5001f, 0.5f, 0.5f, 1.0f));
    // Alpha counts like the colour channels.
    EXPECT_NE(Color(0.5f, 0.5f, 0.5f, 1.0f), Color(0.5f, 0.5f, 0.5f, 0.999f));
}

TEST(ColorTest, LerpClampsButLerpUnclampedExtrapolates) {
    const Color a(0.0f, 0.0f, 0.0f, 0.0f);
    const Color b(1.0f, 0.5f, 0.2f, 1.0f);
    EXPECT_EQ(Color::Lerp(a, b, 0.5f), Color(0.5f, 0.25f, 0.1f, 0.5f));
    EXPECT_EQ(Color::Lerp(a, b, 2.0f), b);
    EXPECT_EQ(Color::Lerp(a, b, -1.0f), a);
    // Channels may leave the range 0 to 1: red becomes 2.
    EXPECT_EQ(Color::LerpUnclamped(a, b, 2.0f), Color(2.0f, 1.0f, 0.4f, 2.0f));
}

TEST(ColorTest, HsvConversionMatchesKnownColoursAndRoundTrips) {
    struct Case {
        float h, s, v;
        Color rgb;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, Color::Red()},
        {1.0f, 1.0f, 1.0f, Color::Red()},  // a full turn wraps to red
        {1.0f / 3.0f, 1.0f, 1.0f, Color::Green()},
        {2.0f / 3.0f, 1.0f, 1.0f, Color::Blue()},
        {0.15f, 1.0f, 1.0f, Color(1.0f, 0.9f, 0.0f)},
        {0.575f, 1.0f, 1.0f, Color(0.0f, 0.55f, 1.0f)},
        {0.7875f, 1.0f, 1.0f, Color(0.725f, 0.0f, 1.0f)},
        {0.5f, 0.5f, 0.8f, Color(0.4f, 0.8f, 0.8f)},
        {0.3f, 0.0f, 0.5f, Color(0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        const Color rgb = Color::HSVToRGB(c.h, c.s, c.v);
        EXPECT_NEAR(rgb.r, c.rgb.r, 1e-5f) << c.h;
        EXPECT_NEAR(rgb.g, c.rgb.g, 1e-5f) << c.h;
        EXPECT_NEAR(rgb.b, c.rgb.b, 1e-5f) << c.h;
        EXPECT_EQ(rgb.a, 1.0f);
        // Values no conversion yields, so an output left unwritten would fail the checks.
        float h = -1.0f, s = -1.0f, v = -1.0f;
        Color::RGBToHSV(rgb, h, s, v);
        EXPECT_NEAR(v, c.v, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        if (c.s > 0.0f) {
            // Hue comes back without whole turns, so 1.0 returns as 0.
            EXPECT_NEAR(h, c.h - std::floor(c.h), 1e-5f) << c.h;
        } else {
            // Grey has no hue, so the 0.3 put in is lost and 0 comes back.
            EXPECT_EQ(h, 0.0f);
        }
    }
}

}  // namespace
