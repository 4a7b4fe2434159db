/*
 * Checks painted texture patterns by reading back single device pixels at chosen fractions of the
 * tile. A texture starts at 1 x 1 and is painted at a requested size; At then turns fractions of
 * width and height into a pixel, and ExpectColor compares it with a colour the pattern was painted
 * from. Distinct supplies a road whose colours can be told apart, and the lane and chevron test
 * varies it from there. Each test makes its TestContext before its texture and keeps it to the
 * end.
 */
#include "engine/render/Texture2D.h"
#include "engine/render/TexturePatterns.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Color;
using engine::Texture2D;
using engine::patterns::RoadMarkings;
using testing_support::TestContext;

namespace {

constexpr int kSize = 256;

// Truncation picks the pixel that contains the point: at 256 pixels, u = 0.25 gives column 64.
// Both fractions must stay below 1, since 1.0 gives the column or row just past the last.
Color At(const Texture2D& texture, float u, float v) {
    return texture.DevicePixel(static_cast<int>(u * static_cast<float>(texture.width())),
                               static_cast<int>(v * static_cast<float>(texture.height())));
}

void ExpectColor(const Color& actual, const Color& expected) {
    // One step of an 8-bit channel, which forgives rounding in storage.
    constexpr float kTolerance = 1.0f / 255.0f;
    EXPECT_NEAR(actual.r, expected.r, kTolerance);
    EXPECT_NEAR(actual.g, expected.g, kTolerance);
    EXPECT_NEAR(actual.b, expected.b, kTolerance);
    EXPECT_NEAR(actual.a, expected.a, kTolerance);
}

// Colours far apart, so that a mark painted in the wrong place cannot pass for another.
RoadMarkings Distinct() {
    RoadMarkings road;
    road.surface = Color(0.2f, 0.2f, 0.6f);
    road.kerb = Color(1.0f, 0.0f, 0.0f);
    road.kerbAlternate = Color(1.0f, 1.0f, 1.0f);
    road.line = Color(0.0f, 1.0f, 0.0f);
    road.laneMark = Color(1.0f, 1.0f, 0.0f);
    road.chevron = Color(1.0f, 0.5f, 0.0f);
    // Three lanes put the middle of a lane, not a mark, at u = 0.5, so the samples along the
    // centre meet the chevron or the bare surface.
    road.lanes = 3;
    return road;
}

struct RoadCase {
    const char* name;
    float u;
    float v;
    // A pointer to member names the field, so the expected colour is read from the same road that
    // was painted.
    Color RoadMarkings::*expected;
};

TEST(TexturePatternsTest, RoadMarkingsLieWhereTheirFractionsOfTheWidthSay) {
    TestContext context;
    const RoadMarkings road = Distinct();
    Texture2D* texture = Texture2D::Create(1, 1);
    engine::patterns::Paint(*texture, road, kSize);
    // Paint has to replace the 1 x 1 image with one of the requested size; sampling goes on only
    // if it did.
    ASSERT_EQ(texture->width(), kSize);
    ASSERT_EQ(texture->height(), kSize);

    // Three lanes between the edge lines: marks a third and two thirds of the way across.
    const float inner = RoadMarkings::kLineStart + RoadMarkings::kLineWidth;
    // The lanes share the width between the inner ends of the two edge lines. The layout is
    // symmetric, so 1 - firstMark is the second mark: a third from the right is two thirds from
    // the left.
    const float firstMark = inner + (1.0f - 2.0f * inner) / 3.0f;
    // Lines and kerbs are sampled at their middle, as far as possible from both of their borders.
    const float line = RoadMarkings::kLineStart + 0.5f * RoadMarkings::kLineWidth;
    const float kerb = 0.5f * RoadMarkings::kKerbWidth;
    const RoadCase cases[] = {
        {"left kerb, first block", kerb, 0.25f, &RoadMarkings::kerb},
        {"left kerb, second block", kerb, 0.75f, &RoadMarkings::kerbAlternate},
        {"right kerb, first block", 1.0f - kerb, 0.25f, &RoadMarkings::kerb},
        {"right kerb, second block", 1.0f - kerb, 0.75f, &RoadMarkings::kerbAlternate},
        {"left edge line", line, 0.6f, &RoadMarkings::line},
        {"right edge line", 1.0f - line, 0.1f, &RoadMarkings::line},
        {"between kerb and line", 0.5f * (RoadMarkings::kKerbWidth + RoadMarkings::kLineStart),
         0.3f, &RoadMarkings::surface},
        {"first lane mark, its dash", firstMark, 0.2f, &RoadMarkings::laneMark},
        {"second lane mark, its dash", 1.0f - firstMark, 0.2f, &RoadMarkings::laneMark},
        {"first lane mark, the gap", firstMark, 0.5f, &RoadMarkings::surface},
        {"middle lane beside the dashes", 0.5f, 0.2f, &RoadMarkings::surface},
        {"chevron apex", 0.5f, 0.87f, &RoadMarkings::chevron},
        {"ahead of the apex", 0.5f, 0.96f, &RoadMarkings::surface},
        {"behind the chevron's arm", 0.35f, 0.6f, &RoadMarkings::surface},
        {"chevron's arm", 0.3f, 0.7f, &RoadMarkings::chevron},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectColor(At(*texture, c.u, c.v), road.*c.expected);
    }
}

TEST(TexturePatternsTest, LaneCountAndATransparentChevronChangeOnlyTheirMarks) {
    TestContext context;
    Texture2D* texture = Texture2D::Create(1, 1);
    struct Variant {
        const char* name;
        int lanes;
        float markAt;  // where the one mark in the first half of the tile is, or 0
    };
    // Both variants paint the same texture, so the second Paint must also replace what the first
    // one left.
    for (const Variant variant : {Variant{"one lane", 1, 0.0f}, Variant{"two lanes", 2, 0.5f}}) {
        SCOPED_TRACE(variant.name);
        RoadMarkings road = Distinct();
        road.lanes = variant.lanes;
        road.chevron.a = 0.0f;
        engine::patterns::Paint(*texture, road, kSize);
        const float inner = RoadMarkings::kLineStart + RoadMarkings::kLineWidth;
        int marks = 0;
        // The scan stays between the edge lines, whose pixels would otherwise count as marks. The
        // extra 1 skips the column a line's end may share with the surface.
        for (int x = static_cast<int>(inner * kSize) + 1; x < static_cast<int>((1 - inner) * kSize);
             ++x) {
            // Row 32 of 256 is v = 0.125, which crosses a dash; the gap between dashes would show
            // no mark at all.
            const Color c = texture->DevicePixel(x, kSize / 8);
            // This comparison is exact, so the surface colour must come back from the texture
            // unchanged.
            if (c != road.surface) {
                ++marks;
                // A mark may be several pixels wide, so its columns can lie up to 0.02 of the
                // width from its centre, about 5 pixels of 256. Column 128, for example, has its
                // centre at 0.502.
                EXPECT_NEAR((static_cast<float>(x) + 0.5f) / kSize, variant.markAt, 0.02f) << x;
            }
        }
        // With one lane markAt is 0, and not a single column may differ from the surface.
        EXPECT_EQ(marks > 0, variant.markAt > 0.0f);
        // The three-lane test finds the chevron's apex at this point; with alpha 0 the surface
        // shows instead.
        ExpectColor(At(*texture, 0.5f, 0.87f), road.surface);
    }
}

TEST(TexturePatternsTest, CheckerAndStripesTileSeamlessly) {
    TestContext context;
    Texture2D* texture = Texture2D::Create(1, 1);
    const engine::patterns::Checker checker{Color::Red(), Color::Blue()};
    engine::patterns::Paint(*texture, checker, 64);
    // The quarter points fall into the four squares of the tile: equal along a diagonal, different
    // side by side.
    ExpectColor(At(*texture, 0.25f, 0.25f), Color::Red());
    ExpectColor(At(*texture, 0.75f, 0.75f), Color::Red());
    ExpectColor(At(*texture, 0.75f, 0.25f), Color::Blue());
    ExpectColor(At(*texture, 0.25f, 0.75f), Color::Blue());

    engine::patterns::WarningStripes stripes{Color::Yellow(), Color::Black(), 4};
    engine::patterns::Paint(*texture, stripes, 64);
    // Bands run diagonally: a step right and a step down stays in the band, also across the
    // tile's edges, where the next tile's first row and column continue it.
    for (int x = 0; x < 64; ++x) {
        const int y = 20;
        // Row 0 is the bottom, so y - 1 is the step down. At x = 63 the right neighbour is column
        // 0, which compares across the tile's left and right edges.
        EXPECT_EQ(texture->DevicePixel(x, y), texture->DevicePixel((x + 1) % 64, y - 1)) << x;
    }
    // Smoothed edges are in between: a pixel counts as the colour it is nearer to.
    const auto yellowish = [&](int x) { return texture->DevicePixel(x % 64, 5).g > 0.5f; };
    int changes = 0;
    for (int x = 0; x < 64; ++x) {
        changes += yellowish(x) != yellowish(x + 1) ? 1 : 0;
    }
    // Four stripes make four pairs of bands, hence 8 changes along the row.
    EXPECT_EQ(changes, 2 * stripes.stripes) << "each pair of bands has two edges, wrap included";

    engine::patterns::Paint(*texture, checker, 2);
    EXPECT_EQ(texture->width(), engine::patterns::kMinSize) << "sizes are clamped";
}

}  // namespace
