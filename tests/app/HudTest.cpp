#include "app/Hud.h"

#include "engine/core/DataAsset.h"
#include "engine/render/Overlay.h"
#include "game/core/CoinManager.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const engine::Overlay::Item& item : engine::Overlay::Find()->items()) {
        if (item.kind == engine::Overlay::Item::Kind::Text) {
            texts.push_back(item.text);
        }
    }
    return texts;
}

TEST(Hud, ShowsTheCoinsAndWhilePausedSaysSo) {
    testing_support::TestContext context;
    game::CoinManager::Instance()->SetCurrentCoin(12345);
    app::Hud hud;
    hud.Draw(false);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"coins 12,345"}));

    context.Step();
    hud.Draw(true);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"coins 12,345", "Paused"}));
}

TEST(Hud, DebugFiguresAreAveragedOverHalfASecond) {
    testing_support::TestContext context;
    app::Hud hud;
    hud.ToggleDebug();
    // Half a second of frames at 32 fps, each working 5 ms, then a slower one not yet averaged.
    for (int frame = 0; frame < 16; ++frame) {
        hud.AddFrame(1.0 / 32, 0.005, 7);
    }
    hud.AddFrame(0.1, 0.05, 9);
    hud.Draw(false);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"32 fps\n5.0 ms\n9 draw calls"}))
        << "no coin line without the coin service, which the HUD must not create";
    EXPECT_EQ(engine::DataAssets::FindFirstOfType<game::CoinManager>(), nullptr);

    context.Step();
    hud.ToggleDebug();
    hud.Draw(false);
    EXPECT_TRUE(Texts().empty());
}

}  // namespace
