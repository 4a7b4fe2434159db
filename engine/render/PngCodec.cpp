#include "engine/render/PngCodec.h"

#include <png.h>

#include <array>
#include <cstring>

// libpng's simplified API keeps its setjmp/longjmp error handling inside libpng: a failure comes
// back as a zero return with the reason in image.message, and the image's state is freed by
// libpng, so no longjmp ever crosses a frame of ours.
namespace engine::png {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::string Reason(const char* what, const png_image& image) {
    return std::string(what) + ": " + (image.message[0] ? image.message : "unknown libpng error");
}

}  // namespace

bool Decode(std::span<const std::uint8_t> bytes, Image& out, std::string& reason) {
    if (bytes.size() < kSignature.size() ||
        std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0) {
        reason = "not a PNG image (bad signature)";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        reason = Reason("malformed PNG header", image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        reason = "PNG size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                 " is outside 1.." + std::to_string(kMaxSide) + " per side";
        png_image_free(&image);
        return false;
    }
    const std::uint64_t pixelCount = static_cast<std::uint64_t>(image.width) * image.height;
    if (pixelCount > kMaxPixels) {
        reason = "PNG size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                 " is " + std::to_string(pixelCount) + " pixels, more than the " +
                 std::to_string(kMaxPixels) + " an image may have";
        png_image_free(&image);
        return false;
    }
    // Deflate packs at most about 1032:1 and 8-bit RGBA output is at most 32 times the raw rows
    // (1-bit images), so a header claiming far more pixels than that is a lie; refusing it
    // avoids a huge allocation for a file that would fail anyway.
    constexpr std::uint64_t kMaxExpansion = 40000;
    const std::uint64_t outputSize = static_cast<std::uint64_t>(image.width) * image.height * 4;
    if (outputSize > static_cast<std::uint64_t>(bytes.size()) * kMaxExpansion) {
        reason = "PNG header claims " + std::to_string(image.width) + "x" +
                 std::to_string(image.height) + " pixels, more than its data can hold";
        png_image_free(&image);
        return false;
    }
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    const auto stride = static_cast<std::ptrdiff_t>(PNG_IMAGE_ROW_STRIDE(image));
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A negative stride makes libpng fill the rows bottom first, our storage order.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), static_cast<png_int_32>(-stride),
                               nullptr)) {
        reason = Reason("corrupt or truncated PNG data", image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.hasAlpha = hasAlpha;
    out.rgba = std::move(pixels);
    return true;
}

bool Encode(int width, int height, std::span<const std::uint8_t> rgba, bool withAlpha,
            std::vector<std::uint8_t>& out, std::string& reason) {
    if (width <= 0 || height <= 0 || static_cast<std::uint32_t>(width) > kMaxSide ||
        static_cast<std::uint32_t>(height) > kMaxSide) {
        reason = "cannot encode an image of " + std::to_string(width) + "x" +
                 std::to_string(height) + " pixels";
        return false;
    }
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        reason = "pixel buffer does not match the image size";
        return false;
    }
    std::vector<std::uint8_t> source;
    std::span<const std::uint8_t> pixels = rgba;
    int channels = 4;
    if (!withAlpha) {
        channels = 3;
        source.reserve(rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            source.insert(source.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                          rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
        pixels = source;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const auto stride = static_cast<png_int_32>(-(width * channels));
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr)) {
        reason = Reason("PNG encoding failed", image);
        return false;
    }
    std::vector<std::uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), stride,
                                   nullptr)) {
        reason = Reason("PNG encoding failed", image);
        return false;
    }
    encoded.resize(size);
    out = std::move(encoded);
    return true;
}

}  // namespace engine::png
