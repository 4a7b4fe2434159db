/*
 * Keeps an editable CPU copy of the pixels beside the device image inherited from Texture.
 * Reinitialize, SetPixel, SetPixels and ReadPixels change only the CPU copy, and Apply then copies
 * it over the device image and raises the version. CPU access first passes CheckReadable, which
 * fails once Apply has dropped the CPU copy. LoadImage is the exception: it replaces the pixels
 * whatever the state was, and so makes a dropped texture readable again before it uploads.
 */
#include "engine/render/Texture2D.h"

#include "engine/core/Log.h"
#include "engine/render/PngCodec.h"
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {

Texture2D* Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
    auto* texture = DataAssets::Create<Texture2D>();
    texture->SetName("Texture2D");
    texture->Reinitialize(width, height, format, mipChain);
    // Reinitialize fills only the CPU copy, so this upload gives the new texture a device image of
    // its size from the start.
    texture->Apply(false);
    return texture;
}

int Texture2D::mipmapCount() const {
    if (!mipChain_) {
        return 1;
    }
    // Counts the halvings of the longer side down to 1: 256 × 64 gives 9 levels, and 100 × 100
    // gives 7. The 1 in the list keeps an empty texture at one level.
    const auto side = static_cast<unsigned>(std::max({width_, height_, 1}));
    return static_cast<int>(std::bit_width(side));
}

bool Texture2D::CheckReadable(const char* operation) const {
    if (readable_) {
        return true;
    }
    Log::Error(Log::Compose("Texture2D.{0}: texture '{1}' is not readable", operation, name()));
    return false;
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    if (!CheckReadable("Reinitialize")) {
        return false;
    }
    // Negative sizes become 0, which leaves an empty pixel buffer rather than a huge one from the
    // unsigned cast below.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    format_ = format;
    mipChain_ = mipChain;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    // The zero fill left alpha at 0, but RGB24 must read as opaque, so each fourth byte is set.
    if (format_ == TextureFormat::RGB24) {
        for (std::size_t i = 3; i < pixels_.size(); i += 4) {
            pixels_[i] = 255;
        }
    }
    // The size changed even though the device image follows only at the next Apply.
    MarkChanged();
    return true;
}

std::size_t Texture2D::Offset(int x, int y) const {
    // Both sides must be at least 1 here, since std::clamp needs its upper bound not below its
    // lower one. Callers make sure of it by testing for an empty buffer or checking the
    // coordinates against the size first.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(x)) *
           4;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (!CheckReadable("GetPixel") || pixels_.empty()) {
        return Color::Clear();
    }
    const std::size_t at = Offset(x, y);
    return {FromByte(pixels_[at]), FromByte(pixels_[at + 1]), FromByte(pixels_[at + 2]),
            FromByte(pixels_[at + 3])};
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    // The bounds are tested before Offset is called, because Offset clamps and would otherwise
    // paint an outside write onto the nearest edge pixel.
    if (!CheckReadable("SetPixel") || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    const std::size_t at = Offset(x, y);
    pixels_[at] = ToByte(color.r);
    pixels_[at + 1] = ToByte(color.g);
    pixels_[at + 2] = ToByte(color.b);
    pixels_[at + 3] = format_ == TextureFormat::RGB24 ? 255 : ToByte(color.a);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> colors;
    if (!CheckReadable("GetPixels")) {
        return colors;
    }
    colors.reserve(pixels_.size() / 4);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        colors.emplace_back(FromByte(pixels_[i]), FromByte(pixels_[i + 1]),
                            FromByte(pixels_[i + 2]), FromByte(pixels_[i + 3]));
    }
    return colors;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    if (!CheckReadable("SetPixels")) {
        return;
    }
    // A wrong count is refused as a whole, before any pixel changes; the match also keeps the
    // index in the loop below inside `colors`.
    if (colors.size() * 4 != pixels_.size()) {
        Log::Error(Log::Compose("Texture2D.SetPixels: {0} colours for a {1}x{2} texture",
                                colors.size(), width_, height_));
        return;
    }
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            SetPixel(x, y,
                     colors[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)]);
        }
    }
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    // Mip levels are derived by the device from level 0; headless there is only level 0.
    (void)updateMipmaps;
    if (!CheckReadable("Apply")) {
        return;
    }
    // A full copy, so later CPU edits stay invisible to sampling until the next call. It also
    // gives the device image the size that Reinitialize set.
    device_ = pixels_;
    MarkChanged();
    if (makeNoLongerReadable) {
        readable_ = false;
        pixels_.clear();
        // Clearing alone would keep the capacity; this asks for the memory back, which is the gain
        // of dropping the CPU copy.
        pixels_.shrink_to_fit();
    }
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipmaps) {
    (void)recalculateMipmaps;
    if (!CheckReadable("ReadPixels")) {
        return;
    }
    const RenderTexture* target = RenderTexture::active();
    if (!target) {
        Log::Error("Texture2D.ReadPixels: no active render texture (the screen has no image here)");
        return;
    }
    // The casts cut fractions off toward zero, so a source x of 2.9 reads from column 2.
    const int sx = static_cast<int>(source.x);
    const int sy = static_cast<int>(source.y);
    const int w = static_cast<int>(source.width);
    const int h = static_cast<int>(source.height);
    // This test only decides whether to log, once per call. The loops below do the skipping: with
    // destX = -2 and w = 4, only x = 2 and x = 3 are copied, into columns 0 and 1.
    if (sx < 0 || sy < 0 || sx + w > target->width() || sy + h > target->height() || destX < 0 ||
        destY < 0 || destX + w > width_ || destY + h > height_) {
        Log::Error(Log::Compose(
            "Texture2D.ReadPixels: rectangle ({0}, {1}, {2}, {3}) to ({4}, {5}) runs outside the "
            "{6}x{7} render texture or the {8}x{9} texture; the outside part is skipped",
            sx, sy, w, h, destX, destY, target->width(), target->height(), width_, height_));
    }
    const std::vector<std::uint8_t>& image = target->deviceImage();
    for (int y = 0; y < h; ++y) {
        const int ry = sy + y;
        const int ty = destY + y;
        if (ry < 0 || ry >= target->height() || ty < 0 || ty >= height_) {
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const int rx = sx + x;
            const int tx = destX + x;
            if (rx < 0 || rx >= target->width() || tx < 0 || tx >= width_) {
                continue;
            }
            const std::size_t from =
                (static_cast<std::size_t>(ry) * static_cast<std::size_t>(target->width()) +
                 static_cast<std::size_t>(rx)) *
                4;
            const std::size_t to = Offset(tx, ty);
            // Copies the four bytes as they are, with no trip through float colours, and leaves
            // the device image untouched until Apply.
            std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(from), 4,
                        pixels_.begin() + static_cast<std::ptrdiff_t>(to));
            // The copy brought the render texture's alpha along, which RGB24 does not keep.
            if (format_ == TextureFormat::RGB24) {
                pixels_[to + 3] = 255;
            }
        }
    }
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> encoded;
    if (!CheckReadable("EncodeToPNG")) {
        return encoded;
    }
    std::string reason;
    if (!png::Encode(width_, height_, pixels_, format_ != TextureFormat::RGB24, encoded, reason)) {
        Log::Error(Log::Compose("Texture2D.EncodeToPNG: {0}", reason));
        // Drops whatever a failed encode may have written, so callers can take an empty result as
        // failure.
        encoded.clear();
    }
    return encoded;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable,
                          std::string* reason) {
    png::Image image;
    std::string failure;
    // Decodes into locals, so a failure returns before any member has changed.
    if (!png::Decode(bytes, image, failure)) {
        // The message is logged before it is moved out to the caller.
        Log::Warning(Log::Compose("Texture2D.LoadImage: {0}", failure));
        if (reason) {
            *reason = std::move(failure);
        }
        return false;
    }
    width_ = image.width;
    height_ = image.height;
    format_ = image.hasAlpha ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    pixels_ = std::move(image.rgba);
    // Must come before Apply, which refuses a texture whose CPU copy was dropped earlier.
    readable_ = true;
    Apply(true, markNonReadable);
    return true;
}

}  // namespace engine
