#pragma once

#include "engine/core/Runtime.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Font.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The 2D layer drawn over the 3D frame (HUDs, pause text, debug figures), in Screen pixels from
// the bottom-left corner. What is added during a frame is drawn by that frame's render, in the
// order it was added (rectangles and labels interleaved as called); the list starts empty at
// every frame start. Without a runtime the calls do nothing. Items are kept between frames and
// reused, so a steady HUD allocates nothing per frame.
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

    // Made by Runtime::Module, also while the frame loop runs its systems: it registers none.
    explicit Overlay(Runtime&) {}
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // The overlay of the current runtime, or none without one.
    static Overlay* Find();

    static void DrawRect(const Rect& rect, const Color& color);
    // `position` is where `anchor` of the text block sits; lines split at '\n' and line up on
    // the anchor's side (left, centre or right), as Font lays them out.
    static void DrawText(Vec2 position, float lineHeight, std::string_view text, const Color& color,
                         TextAnchor anchor = TextAnchor::UpperLeft);

    // What was added during the current frame.
    std::span<const Item> items() const;
    // Keeps only the first `count` items of the current frame: a paused window, which runs no
    // frames, rebuilds its own HUD over what the game drew in the last one.
    void Truncate(std::size_t count);

private:
    // The next item, reusing one from earlier frames (and its text's storage) where there is one.
    Item& Add();

    std::vector<Item> items_;
    std::size_t count_ = 0;
    int frame_ = -1;  // the frame the held items belong to
};

}  // namespace engine
