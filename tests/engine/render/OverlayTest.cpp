/*
 * Checks the list of rectangles and texts drawn over a frame. The static draw calls append to the
 * overlay that Find returns, and each Step of the test context starts a frame with an empty list,
 * so drawing has to follow a Step. One test covers content, order and truncation, the other memory
 * use.
 */
#include "engine/render/Overlay.h"
#include "support/AllocationCounter.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::Color;
using engine::Overlay;
using engine::Rect;
using engine::TextAnchor;
using engine::Vec2;

namespace {

TEST(OverlayTest, HoldsTheCurrentFramesItemsInTheOrderTheyWereAdded) {
    testing_support::TestContext context;
    context.Step();
    Overlay::DrawRect(Rect{1, 2, 3, 4}, Color::Red());
    Overlay::DrawText(Vec2(5, 6), 20.0f, "Score", Color::White(), TextAnchor::LowerRight);
    Overlay::DrawRect(Rect{7, 8, 9, 10}, Color::Blue());

    const auto items = Overlay::Find()->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, Overlay::Item::Kind::Rect);
    EXPECT_EQ(items[0].rect.width, 3.0f);
    EXPECT_EQ(items[0].color, Color::Red());
    EXPECT_EQ(items[1].kind, Overlay::Item::Kind::Text);
    EXPECT_EQ(items[1].text, "Score");
    // A text has no size of its own here: its position is kept in the x and y of the rectangle.
    EXPECT_EQ(items[1].rect.x, 5.0f);
    EXPECT_EQ(items[1].rect.y, 6.0f);
    EXPECT_EQ(items[1].textHeight, 20.0f);
    EXPECT_EQ(items[1].anchor, TextAnchor::LowerRight);
    EXPECT_EQ(items[2].color, Color::Blue());

    // The next frame starts empty, and what it adds replaces the old items.
    context.Step();
    EXPECT_TRUE(Overlay::Find()->items().empty());
    Overlay::DrawText(Vec2(0, 0), 10.0f, "Pause", Color::Black());
    ASSERT_EQ(Overlay::Find()->items().size(), 1u);
    EXPECT_EQ(Overlay::Find()->items()[0].text, "Pause");

    // A paused window rebuilds its HUD over what the frame drew: truncating keeps the first
    // items; a longer count changes nothing.
    Overlay::DrawText(Vec2(0, 0), 10.0f, "fps", Color::White());
    // Two items are held, so 5 removes nothing. Truncating to 1 then drops "fps", and "Paused"
    // takes its place at index 1.
    Overlay::Find()->Truncate(5);
    EXPECT_EQ(Overlay::Find()->items().size(), 2u);
    Overlay::Find()->Truncate(1);
    Overlay::DrawText(Vec2(0, 0), 10.0f, "Paused", Color::White());
    ASSERT_EQ(Overlay::Find()->items().size(), 2u);
    EXPECT_EQ(Overlay::Find()->items()[0].text, "Pause");
    EXPECT_EQ(Overlay::Find()->items()[1].text, "Paused");
}

TEST(OverlayTest, SteadyHudReusesItsItemsFromFrameToFrame) {
    testing_support::TestContext context;
    const auto hud = [] {
        Overlay::DrawRect(Rect{0, 0, 100, 40}, Color::Black());
        // At 26 characters the text outgrows the in-place buffer of the common std::string
        // implementations, so building a new string would be counted.
        Overlay::DrawText(Vec2(10, 30), 24.0f, "Distance travelled: 1234 m", Color::White());
    };
    context.Step();
    // A warm-up frame, left uncounted because it may allocate the storage that later frames reuse.
    hud();
    std::size_t allocated = 0;
    for (int frame = 0; frame < 5; ++frame) {
        context.Step();
        // Created after Step, so only the allocations of the draw calls count.
        testing_support::AllocationCounter allocations;
        hud();
        allocated += allocations.count();
    }
    EXPECT_EQ(allocated, 0u);
    // Six frames drew two items each; 2 and not 12 shows that the list was emptied in between.
    EXPECT_EQ(Overlay::Find()->items().size(), 2u);
}

}  // namespace
