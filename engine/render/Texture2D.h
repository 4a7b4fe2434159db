#pragma once

#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Pixel formats as game code names them. Storage is always 8-bit RGBA; RGB24 keeps alpha at 1.
enum class TextureFormat { RGBA32, ARGB32, RGB24 };

// A 2D image texture with an optional CPU copy.
//
// The CPU copy (GetPixel/SetPixels/ReadPixels) and the device image (what blits and the renderer
// sample) are separate, as on a graphics device: Apply() uploads the CPU copy. Apply with
// `makeNoLongerReadable`, or LoadImage with `markNonReadable`, drops the CPU copy; from then on
// CPU reads and writes are refused with a log line and the device image stays as uploaded.
class Texture2D : public Texture {
public:
    // A readable texture of that size, every pixel transparent black on both copies.
    static Texture2D* Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                             bool mipChain = true);

    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    int mipmapCount() const;
    bool isReadable() const { return readable_; }

    // Resizes and clears the CPU copy (the device image follows at the next Apply). Refused on a
    // texture that is not readable.
    bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);

    // Pixel (0, 0) is the lower-left corner. Reads clamp coordinates to the image; writes
    // outside it are ignored.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    // Row by row from the bottom row, left to right.
    std::vector<Color> GetPixels() const;
    // Needs exactly width × height colours.
    void SetPixels(const std::vector<Color>& colors);
    // The CPU copy's bytes (RGBA8, bottom row first); empty when not readable.
    const std::vector<std::uint8_t>& rawPixels() const { return pixels_; }

    // Uploads the CPU copy to the device image; see the class comment.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // Copies `source` (pixels, lower-left origin) of the active render texture into the CPU copy
    // at (destX, destY). Parts outside the render texture or this texture are skipped with a log
    // line; without an active render texture (the screen, headless) nothing is read.
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipmaps = true);

    // The CPU copy as PNG bytes (alpha dropped for RGB24); empty, with a log line, when the
    // texture is not readable or empty.
    std::vector<std::uint8_t> EncodeToPNG() const;
    // Replaces size, format (RGBA32 for images with alpha, RGB24 otherwise) and both copies with
    // the decoded image. Malformed, truncated or oversized data leaves the texture unchanged and
    // returns false, with the reason in `reason` (when given) and on the log.
    bool LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable = false,
                   std::string* reason = nullptr);

private:
    bool CheckReadable(const char* operation) const;
    std::size_t Offset(int x, int y) const;

    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = true;
    bool readable_ = true;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
