/*
 * Reads colours out of the device image on the CPU and counts the changes that make a GPU copy
 * stale. Sample turns texture coordinates into pixel positions and blends what DevicePixel
 * returns. DevicePixel does the edge clamping for both.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::uint8_t ToByte(float channel) {
    // Rounds to nearest, so 0.5 becomes 127.5 and is stored as 128, and a byte passed through
    // FromByte comes back unchanged.
    return static_cast<std::uint8_t>(std::lround(math::Clamp01(channel) * 255.0f));
}

void Texture::SetFilterMode(FilterMode mode) {
    // Setting the same mode again leaves the version alone and so causes no new upload.
    if (filterMode_ != mode) {
        filterMode_ = mode;
        MarkChanged();
    }
}

void Texture::ResizeDevice(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    device_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    MarkChanged();
}

Color Texture::DevicePixel(int x, int y) const {
    if (device_.empty() || width_ <= 0 || height_ <= 0) {
        return Color::Clear();
    }
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)) *
                           4;
    return {FromByte(device_[at]), FromByte(device_[at + 1]), FromByte(device_[at + 2]),
            FromByte(device_[at + 3])};
}

Color Texture::Sample(const Vec2& uv) const {
    if (device_.empty()) {
        return Color::Clear();
    }
    // Texel centres sit at half-pixel positions.
    const float fx = uv.x * static_cast<float>(width_) - 0.5f;
    const float fy = uv.y * static_cast<float>(height_) - 0.5f;
    if (filterMode_ == FilterMode::Point) {
        return DevicePixel(static_cast<int>(std::floor(fx + 0.5f)),
                           static_cast<int>(std::floor(fy + 0.5f)));
    }
    // With u = 0.5 on an image 4 pixels wide, fx is 1.5, so columns 1 and 2 mix half and half.
    const float x0 = std::floor(fx);
    const float y0 = std::floor(fy);
    const float tx = fx - x0;
    const float ty = fy - y0;
    const int ix = static_cast<int>(x0);
    const int iy = static_cast<int>(y0);
    const Color bottom = Color::LerpUnclamped(DevicePixel(ix, iy), DevicePixel(ix + 1, iy), tx);
    const Color top =
        Color::LerpUnclamped(DevicePixel(ix, iy + 1), DevicePixel(ix + 1, iy + 1), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

}  // namespace engine
