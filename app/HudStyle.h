#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/Font.h"

#include <string_view>

namespace app::hud {

// Sizes of the 2D layer, from the Screen's height so that it reads alike at any resolution.
struct Metrics {
    float width = 0.0f;
    float height = 0.0f;
    float line = 0.0f;    // the height of a line of HUD text
    float margin = 0.0f;  // from the screen's edges
    // The lowest the HUD's rows (coins, progress, power) reach, from the screen's bottom: what
    // is drawn over the frame goes below it.
    float hudBottom = 0.0f;
};
Metrics Current();

inline constexpr engine::Color kText{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr engine::Color kShade{0.0f, 0.0f, 0.0f, 0.55f};
inline constexpr engine::Color kPanel{0.0f, 0.0f, 0.0f, 0.45f};
inline constexpr engine::Color kDim{0.05f, 0.07f, 0.12f, 0.55f};
inline constexpr engine::Color kTrack{0.1f, 0.1f, 0.15f, 0.6f};
inline constexpr engine::Color kCoin{1.0f, 0.8f, 0.15f, 1.0f};
inline constexpr engine::Color kCoinRim{0.75f, 0.5f, 0.05f, 1.0f};
inline constexpr engine::Color kLively{1.0f, 0.55f, 0.2f, 1.0f};
inline constexpr engine::Color kDull{0.55f, 0.6f, 0.68f, 1.0f};
inline constexpr engine::Color kProgress{0.35f, 0.85f, 0.45f, 1.0f};
inline constexpr engine::Color kButton{0.2f, 0.55f, 1.0f, 0.95f};
inline constexpr engine::Color kFail{0.9f, 0.3f, 0.3f, 0.95f};

// Text with a soft shadow under it, so it reads over a bright sky as over the road.
void Label(engine::Vec2 position, float lineHeight, std::string_view text, engine::Color color,
           engine::TextAnchor anchor = engine::TextAnchor::UpperLeft);

// The width `text` takes at `lineHeight` (estimated without a font).
float TextWidth(std::string_view text, float lineHeight);

}  // namespace app::hud
