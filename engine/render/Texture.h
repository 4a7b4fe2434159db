#pragma once

#include "engine/core/DataAsset.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };

// Base of the textures that materials and blits sample: a size in pixels and the image as the
// graphics device holds it. Images are 8 bits per channel RGBA, rows stored bottom row first, so
// pixel (0, 0) is the lower-left corner and texture coordinate (0, 0) its outer corner.
class Texture : public DataAsset {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode);

    // The device image: width × height × 4 bytes, or empty before anything was uploaded.
    const std::vector<std::uint8_t>& deviceImage() const { return device_; }
    // Grows with every change of what the GPU copy is made from: the device image, the size and
    // the filter mode. The GL renderer re-uploads a texture whose version moved.
    std::uint64_t version() const { return version_; }

    // The device image at texture coordinates uv, clamped at the edges; bilinear unless the
    // filter mode is Point. A texture without an image reads transparent black.
    Color Sample(const Vec2& uv) const;
    // One device pixel, clamped to the image.
    Color DevicePixel(int x, int y) const;

protected:
    void ResizeDevice(int width, int height);
    void MarkChanged() { ++version_; }

    int width_ = 0;
    int height_ = 0;
    FilterMode filterMode_ = FilterMode::Bilinear;
    std::vector<std::uint8_t> device_;

private:
    std::uint64_t version_ = 0;
};

// Channel conversions between the 8-bit storage and float colours (rounded, clamped).
std::uint8_t ToByte(float channel);
inline float FromByte(std::uint8_t channel) {
    return static_cast<float>(channel) / 255.0f;
}

}  // namespace engine
