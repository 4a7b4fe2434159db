#pragma once

#include "engine/math/Color.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"

#include <string>

namespace engine {

class ComponentRegistry;

// Text drawn in the scene, in the object's xy plane facing −z (read from a camera looking along
// +z), laid out with the game's font (see Font). A line is characterSize × fontSize / 10 world
// units tall (fontSize 0 means the default size 13) and lines are lineSpacing line heights
// apart; `anchor` of the block sits at the object's position. Without a font the bounds fall back
// to half a line height per character, so headless runs still cull and measure text.
class TextMesh : public Renderer {
public:
    static constexpr int kDefaultFontSize = 13;

    TextMesh() : Renderer(Kind::Text) {}

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    float characterSize = 1.0f;
    int fontSize = 0;
    float lineSpacing = 1.0f;
    Color color = Color::White();
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;

    // Height of one line in the object's local units.
    float lineHeight() const;
    // The layout settings these fields give, in the object's local units.
    TextStyle style() const;
    // The text block in the object's local space (z size 0).
    Bounds localBounds() const;
    Bounds bounds() const override;

private:
    std::string text_;
};

// Registers TextMesh (under Renderer) and the TextAnchor and TextAlignment names for stage files.
void RegisterTextMesh(ComponentRegistry& registry);

}  // namespace engine
