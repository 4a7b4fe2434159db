#pragma once

#include "engine/math/Math.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Where the text block sits relative to its position.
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

// How a block of text is laid out, in whatever units the caller draws in (world units, pixels).
// A line is `lineHeight` tall (the font's ascent to descent) and consecutive baselines are
// `lineSpacing` line heights apart. The anchor point of the block sits at the origin.
struct TextStyle {
    float lineHeight = 1.0f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    float lineSpacing = 1.0f;
};

// One glyph of laid-out text: a rectangle with y up, and the atlas coordinates at its `min`
// (lower-left) and `max` (upper-right) corners.
struct GlyphQuad {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 uvAtMin{0.0f};
    Vec2 uvAtMax{0.0f};
};

// A TrueType font baked into a coverage atlas: printable ASCII and the Latin-1 letters and
// signs (U+00A0..U+00FF), rendered at kBakeHeight pixels per line and scaled when drawn, with the
// font's advances and kerning. Characters outside that set, ones the font lacks and malformed
// UTF-8 draw as '?'. Immutable once loaded.
class Font {
public:
    static constexpr float kBakeHeight = 48.0f;

    // Reads and bakes a font file. None, with the file and the reason in `error`, when it cannot
    // be read or is not a usable TrueType font.
    static std::unique_ptr<Font> Load(const std::filesystem::path& file, std::string& error);

    // fonts/DejaVuSans.ttf in the content folder when there is one, else the system's DejaVu Sans.
    static std::filesystem::path DefaultFile();
    // The font of DefaultFile(), loaded on the first call and kept for the process; none when it
    // cannot be loaded (the reason goes to the log once).
    static const Font* Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // One coverage byte per texel, `atlasWidth()` per row; row r sits at v = r / atlasHeight().
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    // An atlas coordinate inside a fully covered patch, so solid shapes can share text's shader.
    Vec2 solidUv() const { return solidUv_; }

    // Appends the glyph quads of `text` (UTF-8, lines split at '\n', '\r' ignored) to `quads`,
    // blank glyphs left out. Returns the block's bounds: the lines' advance box, grown to take in
    // any glyph that reaches past it.
    Rect Layout(std::string_view text, const TextStyle& style, std::vector<GlyphQuad>& quads) const;
    // The bounds Layout would return, without making quads.
    Rect Measure(std::string_view text, const TextStyle& style) const;

private:
    struct Glyph;
    struct Baked;

    explicit Font(Baked baked);
    template <class Emit>
    Rect Walk(std::string_view text, const TextStyle& style, Emit&& emit) const;
    float LineAdvance(std::string_view line) const;

    std::vector<std::uint8_t> atlas_;
    int atlasWidth_ = 0;
    int atlasHeight_ = 0;
    Vec2 solidUv_{0.0f};
    float ascent_ = 0.0f;  // bake pixels above the baseline
    std::vector<Glyph> glyphs_;
    std::vector<float> kerning_;  // bake pixels, glyph slot pairs, row-major
};

// The bounds of `text` laid out with `font`; with no font, a fixed advance of half a line height
// per character, so that text still has a size when the font cannot be loaded.
Rect MeasureText(const Font* font, std::string_view text, const TextStyle& style);

}  // namespace engine
