#pragma once

#include "engine/core/Runtime.h"
#include "engine/math/Color.h"
#include "engine/render/Rect.h"
#include "engine/render/TextMesh.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The 2D layer drawn over the 3D frame (HUDs, pause text, debug figures), in Screen pixels from
// the bottom-left corner. What is added during a frame is drawn by that frame's render, in the
// order it was added (rectangles and labels interleaved as called); the list starts empty at
// every frame start. Without a runtime the calls do nothing.
class Overlay : public RuntimeModule {
public:
    struct Item {
        enum class Kind { Rect, Text } kind = Kind::Rect;
        Rect rect;  // Rect: the filled area; Text: position in x, y (width, height 0)
        Color color;
        float textHeight = 0.0f;  // Text: line height in pixels
        TextAnchor anchor = TextAnchor::UpperLeft;
        std::string text;
    };

    explicit Overlay(Runtime& runtime);
    ~Overlay() override;
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // The overlay of the current runtime, or none without one.
    static Overlay* Find();

    static void DrawRect(const Rect& rect, const Color& color);
    // `position` is where `anchor` of the text block sits; lines split at '\n'.
    static void DrawText(Vec2 position, float lineHeight, std::string_view text, const Color& color,
                         TextAnchor anchor = TextAnchor::UpperLeft);

    const std::vector<Item>& items() const { return items_; }
    void Clear() { items_.clear(); }

private:
    Runtime& runtime_;
    int systemId_;
    std::vector<Item> items_;
};

}  // namespace engine
