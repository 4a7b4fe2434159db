#include "app/StageScreens.h"

#include "app/HudStyle.h"
#include "engine/render/Overlay.h"
#include "game/core/CoinManager.h"

#include <fmt/format.h>

namespace app::screens {
namespace {

using engine::Overlay;
using engine::TextAnchor;

// A button-like panel centred across the screen, its bottom at `y`, saying `action`.
void Button(float y, std::string_view action, const engine::Color& color) {
    const hud::Metrics m = hud::Current();
    const engine::Rect area{m.width * 0.12f, y, m.width * 0.76f, m.line * 2.6f};
    Overlay::DrawRect(area, color);
    hud::Label(area.center(), m.line * 1.2f, action, hud::kText, TextAnchor::MiddleCenter);
}

// A full-screen veil with a title, lines under it and a button with `action`.
void Panel(std::string_view title, std::string_view first, std::string_view second,
           std::string_view action, const engine::Color& button) {
    const hud::Metrics m = hud::Current();
    Overlay::DrawRect({0.0f, 0.0f, m.width, m.height}, hud::kDim);
    const float x = m.width * 0.5f;
    hud::Label({x, m.height * 0.64f}, m.line * 2.4f, title, hud::kText, TextAnchor::MiddleCenter);
    if (!first.empty()) {
        hud::Label({x, m.height * 0.55f}, m.line * 1.5f, first, hud::kCoin,
                   TextAnchor::MiddleCenter);
    }
    if (!second.empty()) {
        hud::Label({x, m.height * 0.5f}, m.line, second, hud::kText, TextAnchor::MiddleCenter);
    }
    Button(m.height * 0.3f, action, button);
}

}  // namespace

engine::Rect TapArea() {
    const hud::Metrics m = hud::Current();
    return {0.0f, 0.0f, m.width, m.height};
}

void DrawPrompt(bool hold) {
    const hud::Metrics m = hud::Current();
    // Low on the screen, under the runner's feet.
    const float bottom = m.height * 0.07f;
    Overlay::DrawRect({0.0f, bottom, m.width, m.line * 4.2f}, hud::kPanel);
    const float x = m.width * 0.5f;
    hud::Label({x, bottom + m.line * 2.7f}, m.line * 2.0f, hold ? "Hold to run" : "Tap to start",
               hud::kText, TextAnchor::MiddleCenter);
    hud::Label({x, bottom + m.line * 0.9f}, m.line * 0.8f,
               hold ? "keep a finger down, drag to steer" : "drag to steer", hud::kText,
               TextAnchor::MiddleCenter);
}

void DrawCleared(int coinsThisRun, int coins) {
    const std::string earned =
        coinsThisRun == 0 ? std::string("no coins this run")
                          : fmt::format("{:+d} coin{}", coinsThisRun, coinsThisRun == 1 ? "" : "s");
    const std::string total = "coins " + game::CoinManager::PriceFormat(coins);
    Panel("Stage clear!", earned, total, "Tap for the next stage", hud::kButton);
}

void DrawFailed(std::string_view why) {
    const hud::Metrics m = hud::Current();
    // A band in the top third, under the HUD: the defeated runner and the crowd that gathers at
    // it stand in the lower half of the frame and stay in view.
    const float top = m.hudBottom - m.margin;
    const float bottom = top - m.line * 7.4f;
    Overlay::DrawRect({0.0f, bottom, m.width, top - bottom}, hud::kDim);
    const float x = m.width * 0.5f;
    hud::Label({x, top - m.line * 1.4f}, m.line * 2.0f, why, hud::kText, TextAnchor::MiddleCenter);
    Button(bottom + m.line * 1.6f, "Tap to retry", hud::kFail);
    hud::Label({x, bottom + m.line * 0.8f}, m.line * 0.8f, "or press R", hud::kText,
               TextAnchor::MiddleCenter);
}

void DrawPaused() {
    const hud::Metrics m = hud::Current();
    Overlay::DrawRect({0.0f, m.height * 0.44f, m.width, m.height * 0.12f}, hud::kPanel);
    const float x = m.width * 0.5f;
    hud::Label({x, m.height * 0.52f}, m.line * 2.0f, "Paused", hud::kText,
               TextAnchor::MiddleCenter);
    hud::Label({x, m.height * 0.47f}, m.line * 0.8f, "Tap or press Esc to resume", hud::kText,
               TextAnchor::MiddleCenter);
}

}  // namespace app::screens
