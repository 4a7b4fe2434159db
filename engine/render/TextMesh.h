#pragma once

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

#include <string>

namespace engine {

class ComponentRegistry;

// Where the text block sits relative to the object's position.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// How lines line up with each other inside the block.
enum class TextAlignment { Left, Center, Right };

// Text drawn in the scene, in the object's xy plane facing −z. Glyphs come from the renderer's
// font when it draws; layout here (for culling and tests) uses a fixed advance of 0.5 line
// heights per character, a line height of characterSize × fontSize / 10 world units (fontSize 0
// means the default size 13) and lineSpacing line heights between lines.
class TextMesh : public Renderer {
public:
    static constexpr int kDefaultFontSize = 13;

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
    // The text block in the object's local space (z size 0).
    Bounds localBounds() const;
    Bounds bounds() const override;

private:
    std::string text_;
};

// Registers TextMesh (under Renderer) and the TextAnchor and TextAlignment names for stage files.
void RegisterTextMesh(ComponentRegistry& registry);

}  // namespace engine
