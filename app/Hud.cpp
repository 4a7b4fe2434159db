#include "app/Hud.h"

#include "engine/core/DataAsset.h"
#include "engine/render/Overlay.h"
#include "engine/render/Screen.h"
#include "game/core/CoinManager.h"

#include <fmt/format.h>

#include <iterator>

namespace app {
namespace {

constexpr double kAveragingSeconds = 0.5;
// Text height as a share of the Screen's height, so that the HUD reads alike at any resolution.
constexpr float kLineShare = 0.03f;

const engine::Color kText{1.0f, 1.0f, 1.0f, 1.0f};
const engine::Color kPanel{0.0f, 0.0f, 0.0f, 0.45f};

}  // namespace

void Hud::AddFrame(double frameSeconds, double workSeconds, int drawCalls) {
    sampleSeconds_ += frameSeconds;
    sampleWork_ += workSeconds;
    ++sampleFrames_;
    drawCalls_ = drawCalls;
    if (sampleSeconds_ >= kAveragingSeconds) {
        fps_ = sampleFrames_ / sampleSeconds_;
        workMs_ = 1000.0 * sampleWork_ / sampleFrames_;
        sampleSeconds_ = 0.0;
        sampleWork_ = 0.0;
        sampleFrames_ = 0;
    }
}

void Hud::Draw(bool paused) {
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    const float line = height * kLineShare;
    const float margin = line * 0.5f;

    // Looked up rather than made: a HUD must not create the service a stage left out.
    if (const auto* coins = engine::DataAssets::FindFirstOfType<game::CoinManager>()) {
        text_.clear();
        fmt::format_to(std::back_inserter(text_), "coins {}",
                       game::CoinManager::PriceFormat(coins->CurrentCoin()));
        engine::Overlay::DrawText({margin, height - margin}, line, text_, kText);
    }
    if (debug_) {
        text_.clear();
        fmt::format_to(std::back_inserter(text_), "{:.0f} fps\n{:.1f} ms\n{} draw calls", fps_,
                       workMs_, drawCalls_);
        engine::Overlay::DrawText({width - margin, height - margin}, line, text_, kText,
                                  engine::TextAnchor::UpperRight);
    }
    if (paused) {
        engine::Overlay::DrawRect({0.0f, height * 0.45f, width, height * 0.1f}, kPanel);
        engine::Overlay::DrawText({width * 0.5f, height * 0.5f}, line * 2.0f, "Paused", kText,
                                  engine::TextAnchor::MiddleCenter);
    }
}

}  // namespace app
