/*
 * Checks how a screen of fixed shape is fitted into a window and how window points are carried
 * back onto it. FitAspect finds the largest centred rectangle of the content's shape in whole
 * units; ScreenMapping::Fit keeps such a rectangle as its area, and WindowToScreen uses it to
 * convert a point. Three spaces are involved: window points from the top-left, drawable pixels,
 * and screen pixels from the bottom-left.
 */
#include "engine/input/ScreenMapping.h"

#include <gtest/gtest.h>

namespace {

using engine::FitAspect;
using engine::Rect;
using engine::ScreenMapping;
using engine::Vec2;

// Compares exactly, without tolerance, because a fitted rectangle is expected in whole units; the
// name tells which case failed.
void ExpectRect(const Rect& actual, const Rect& expected, const char* name) {
    EXPECT_EQ(actual.x, expected.x) << name;
    EXPECT_EQ(actual.y, expected.y) << name;
    EXPECT_EQ(actual.width, expected.width) << name;
    EXPECT_EQ(actual.height, expected.height) << name;
}

TEST(FitAspect, KeepsTheContentsShapeCentredInWholeUnits) {
    struct Case {
        const char* name;
        Vec2 content;
        Vec2 bounds;
        Rect expected;
    };
    // For the wide bounds, 1080 * 1080 / 1920 = 607.5 rounds to 608, leaving (1920 - 608) / 2 =
    // 656 on each side. With 101 spare units, 50 go left and 51 right. In bounds of 1632.6 x 917.7
    // the width rounds to 918, but the height stays at the 917 whole units that fit. Empty content
    // or bounds give an empty rectangle rather than a division by zero.
    const Case cases[] = {
        {"same aspect fills", {1080, 1920}, {540, 960}, {0, 0, 540, 960}},
        {"wide bounds: bars left and right", {1080, 1920}, {1920, 1080}, {656, 0, 608, 1080}},
        {"tall bounds: bars above and below", {1920, 1080}, {1080, 1920}, {0, 656, 1080, 608}},
        {"odd spare pixel goes right", {100, 100}, {201, 100}, {50, 0, 100, 100}},
        {"window fitted into 85% of a desktop", {1080, 1920}, {1632, 918}, {558, 0, 516, 918}},
        {"bounds that are not whole", {1000, 1000}, {1632.6f, 917.7f}, {357, 0, 918, 917}},
        {"bounds under a unit", {1080, 1920}, {0.5f, 0.5f}, {0, 0, 0, 0}},
        {"no content", {0, 1920}, {800, 600}, {0, 0, 0, 0}},
        {"minimised drawable", {1080, 1920}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ExpectRect(FitAspect(c.content, c.bounds), c.expected, c.name);
    }
}

TEST(ScreenMapping, WindowPointsLandOnTheLetterboxedScreenFromItsBottomLeft) {
    struct Case {
        const char* name;
        Vec2 window;
        Vec2 drawable;
        Vec2 point;  // window points from the top-left
        Vec2 expected;
    };
    // A 1000 x 2000 screen; the square windows leave bars left and right.
    const Case cases[] = {
        {"centre", {1000, 1000}, {1000, 1000}, {500, 500}, {500, 1000}},
        {"top-left of the area is the screen's top-left",
         {1000, 1000},
         {1000, 1000},
         {250, 0},
         {0, 2000}},
        {"bottom-right corner", {1000, 1000}, {1000, 1000}, {750, 1000}, {1000, 0}},
        {"HiDPI: points scale to drawable pixels",
         {1000, 1000},
         {2000, 2000},
         {375, 250},
         {250, 1500}},
        {"left bar clamps to the left edge", {1000, 1000}, {1000, 1000}, {100, 500}, {0, 1000}},
        {"right bar clamps to the right edge",
         {1000, 1000},
         {1000, 1000},
         {990, 250},
         {1000, 1500}},
        {"outside the window clamps too", {1000, 1000}, {1000, 1000}, {-50, 1200}, {0, 0}},
        {"window as tall as the screen", {500, 1000}, {500, 1000}, {125, 750}, {250, 500}},
    };
    for (const Case& c : cases) {
        const ScreenMapping mapping = ScreenMapping::Fit({1000, 2000}, c.window, c.drawable);
        // In the HiDPI case point (375, 250) is drawable pixel (750, 500). The area starts at x =
        // 500 and matches the screen's size, so x is 250, and y flips to 2000 - 500 = 1500.
        const Vec2 screen = mapping.WindowToScreen(c.point);
        EXPECT_FLOAT_EQ(screen.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(screen.y, c.expected.y) << c.name;
    }
}

TEST(ScreenMapping, TheAreaIsInDrawablePixels) {
    const ScreenMapping mapping = ScreenMapping::Fit({1000, 2000}, {1000, 1000}, {2000, 2000});
    // The window is 1000 points wide but the area is 1000 of 2000 pixels, so it suits a viewport
    // and not window points.
    ExpectRect(mapping.area, {500, 0, 1000, 2000}, "HiDPI area");
}

}  // namespace
