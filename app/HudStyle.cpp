#include "app/HudStyle.h"

#include "engine/render/Overlay.h"
#include "engine/render/Screen.h"

namespace app::hud {
namespace {

// Text height as a share of the Screen's height.
constexpr float kLineShare = 0.03f;
// A shadow's offset as a share of the line height.
constexpr float kShadowShare = 0.06f;
// The HUD's rows, in lines from below the top margin (the power bar's bottom is the lowest).
constexpr float kHudRows = 3.1f;

}  // namespace

Metrics Current() {
    Metrics metrics;
    metrics.width = static_cast<float>(engine::Screen::width());
    metrics.height = static_cast<float>(engine::Screen::height());
    metrics.line = metrics.height * kLineShare;
    metrics.margin = metrics.line * 0.5f;
    metrics.hudBottom = metrics.height - metrics.margin - metrics.line * kHudRows;
    return metrics;
}

void Label(engine::Vec2 position, float lineHeight, std::string_view text, engine::Color color,
           engine::TextAnchor anchor) {
    const float offset = lineHeight * kShadowShare;
    engine::Color shadow = kShade;
    shadow.a *= color.a;
    engine::Overlay::DrawText(position + engine::Vec2(offset, -offset), lineHeight, text, shadow,
                              anchor);
    engine::Overlay::DrawText(position, lineHeight, text, color, anchor);
}

float TextWidth(std::string_view text, float lineHeight) {
    engine::TextStyle style;
    style.lineHeight = lineHeight;
    if (const engine::Font* font = engine::Font::Default()) {
        return font->Measure(text, style).width;
    }
    return 0.5f * lineHeight * static_cast<float>(text.size());
}

}  // namespace app::hud
