/*
 * Draws the window's HUDs into the overlay and compares the texts read back with what the
 * counters, pauses and frame figures should give. Texts() collects the overlay's labels in drawing
 * order and Shows() looks for one among them. Each test sets up its own TestContext before it
 * makes a HUD. A context.Step() between two draws clears the texts of the earlier one, so a test
 * that draws again steps first.
 */
#include "app/Hud.h"

#include "app/WindowHud.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/render/Overlay.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/zombie/FollowerCharacterController.h"
#include "support/TestContext.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The overlay's texts in drawing order; a label's shadow (the same text just before it) is
// left out.
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const engine::Overlay::Item& item : engine::Overlay::Find()->items()) {
        if (item.kind != engine::Overlay::Item::Kind::Text) {
            continue;
        }
        // A shadowed "Paused" arrives as two equal items: the first is popped, the second pushed,
        // and one entry remains. Two separate labels with the same text drawn one after the other
        // would also read as one.
        if (!texts.empty() && texts.back() == item.text) {
            texts.pop_back();
        }
        texts.push_back(item.text);
    }
    return texts;
}

// Matches a whole label, not a part of one: "followers 1" is not found in "followers 12".
bool Shows(const std::string& text) {
    const std::vector<std::string> texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(WindowHud, WhilePausedSaysHowToResume) {
    testing_support::TestContext context;
    app::WindowHud hud;
    hud.Draw(false);
    EXPECT_TRUE(Texts().empty());
    context.Step();
    hud.Draw(true);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Paused", "Tap or press Esc to resume"}));
}

// The 16 frames of 1/32 s add up to exactly 0.5 s, which completes one average: 32 fps and 5.0 ms.
// Had the slow frame counted, 17 frames in 0.6 s would read about 28 fps. The draw calls are not
// averaged: the 9 comes from that last frame.
TEST(WindowHud, DebugFiguresAreAveragedOverHalfASecond) {
    testing_support::TestContext context;
    app::WindowHud hud;
    hud.ToggleDebug();
    // Half a second of frames at 32 fps, each working 5 ms, then a slower one not yet averaged.
    for (int frame = 0; frame < 16; ++frame) {
        hud.AddFrame(1.0 / 32, 0.005, 7);
    }
    hud.AddFrame(0.1, 0.05, 9);
    hud.Draw(false);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"32 fps\n5.0 ms\n9 draw calls"}));

    context.Step();
    hud.ToggleDebug();
    hud.Draw(false);
    EXPECT_TRUE(Texts().empty());
}

TEST(Hud, ShowsTheCountersAsTheyAreAndMakesNoServiceItself) {
    testing_support::TestContext context;
    app::Hud hud;
    hud.StageBegan(0);
    hud.Update();
    hud.Draw();
    EXPECT_TRUE(Texts().empty()) << "no counters, no stage, no followers, no course";
    // These two lookups have to come before the Instance() calls below, which make the services.
    EXPECT_EQ(engine::DataAssets::FindFirstOfType<game::CoinManager>(), nullptr);
    EXPECT_EQ(engine::DataAssets::FindFirstOfType<game::CharacterPowerManager>(), nullptr);

    game::CoinManager::Instance()->SetCurrentCoin(12345);
    game::CharacterPowerManager::Instance()->SetCurrentPower(0.6f);
    // Stage 0 above gave no label; 2 is shown as it is.
    hud.StageBegan(2);
    context.Step();
    app::Hud::Values values = hud.Read();
    EXPECT_EQ(values.coins, 12345);
    EXPECT_EQ(values.power, 0.6f);
    EXPECT_FALSE(values.dull);
    EXPECT_EQ(values.stage, 2);
    EXPECT_FALSE(values.followers);
    EXPECT_FALSE(values.progress);
    hud.Draw();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"12,345", "Stage 2", "lively"}));

    context.Step();
    game::CharacterPowerManager::Instance()->SetCurrentPower(0.29f);
    EXPECT_TRUE(hud.Read().dull) << "below the runner's default threshold without a runner";
    hud.Draw();
    EXPECT_TRUE(Shows("dull"));
}

// Only a controller with a followTarget counts. The leader never gets one, so two controllers give
// 0 at first and 1 once the second follows the first.
TEST(Hud, CountsFollowersWithATargetOnAStageThatHasFollowers) {
    testing_support::TestContext context;
    app::Hud hud;
    testing_support::NameRoadLayer();
    auto* leader = testing_support::AddRunner<game::FollowerCharacterController>({0, 0, 0});
    auto* standing = testing_support::AddRunner<game::FollowerCharacterController>({2, 0, 0});
    EXPECT_EQ(hud.Read().followers, 0) << "a stage with followers shows the count, even 0";
    standing->followTarget = leader->transform();
    EXPECT_EQ(hud.Read().followers, 1);
    context.Step();
    hud.Draw();
    EXPECT_TRUE(Shows("followers 1"));
}

TEST(Hud, EachChangeOfACounterPopsUpAndGoesAway) {
    testing_support::TestContext context;
    game::CoinManager* coins = game::CoinManager::Instance();
    game::CharacterPowerManager* power = game::CharacterPowerManager::Instance();
    app::Hud hud;
    hud.Update();  // finds the services and listens to them

    coins->Earn(1);
    coins->Earn(2);
    power->AddPower(0.25f);
    power->LosePower(0.1f);
    power->AddPower(0.0f);  // no change: no event, no pop
    coins->Pay(1);
    struct Seen {
        app::Hud::Pop::Kind kind;
        std::string text;
        bool gain;
    };
    std::vector<Seen> seen;
    for (const app::Hud::Pop& pop : hud.pops()) {
        seen.push_back({pop.kind, pop.text, pop.gain});
    }
    using Kind = app::Hud::Pop::Kind;
    // Six calls give five pops, since adding zero power is no change. The list keeps the order of
    // the calls across both counters.
    ASSERT_EQ(seen.size(), 5u);
    const Seen expected[] = {{Kind::Coin, "+1", true},
                             {Kind::Coin, "+2", true},
                             {Kind::Power, "power up", true},
                             {Kind::Power, "power down", false},
                             {Kind::Coin, "-1", false}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(seen[i].text, expected[i].text) << i;
        EXPECT_EQ(seen[i].gain, expected[i].gain) << i;
    }
    context.Step();
    hud.Draw();
    EXPECT_TRUE(Shows("+2"));
    EXPECT_TRUE(Shows("power down"));

    // Pops are dropped by Update() once their time has run out, so simulating alone is not enough.
    context.Simulate(static_cast<float>(app::Hud::kPopSeconds));
    hud.Update();
    EXPECT_TRUE(hud.pops().empty());

    // A session's HUD stops listening when it goes; the counters live on.
    {
        // Update() makes this HUD listen, and the end of the block destroys it. The Earn() that
        // follows must reach only the outer HUD, which shows one new pop.
        app::Hud passing;
        passing.Update();
    }
    coins->Earn(1);
    EXPECT_EQ(hud.pops().size(), 1u);
}

}  // namespace
