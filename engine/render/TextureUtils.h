#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace engine {

class Material;
class Texture;
class Texture2D;

// A PNG file that could not be read or written (an unreadable or short file, a folder or file
// that cannot be made); a file that cannot be opened or decoded is logged and gives none instead.
class TextureFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resizing, mask compositing and PNG files of textures. The drawing runs through Graphics::Blit
// (on the GPU when a renderer is up, else on the CPU) into a temporary render target that is
// read back; each operation leaves the active render target as it found it and releases its
// temporaries before it returns. Every texture returned is new, readable and the caller's.
// Main thread only.
class TextureUtils {
public:
    // The fraction of the source sampled on each axis (`scale`) and where the window starts
    // (`offset`), both in texture coordinates, for drawing `sourceRect` of a width × height
    // texture into destWidth × destHeight: the rectangle's shorter side is used whole and the
    // other cropped to the destination's aspect ratio, centred on the rectangle's centre
    // mirrored through the texture's.
    struct SampleWindow {
        Vec2 scale{1.0f};
        Vec2 offset{0.0f};
    };
    static SampleWindow ResizeWindow(int width, int height, int destWidth, int destHeight,
                                     const Rect& sourceRect);

    // `texture` (all of it, or `sourceRect` in pixels) drawn through ResizeWindow into a new
    // texture of the destination size; logs the sizes and the window. None for no texture or a
    // destination side below 1.
    static Texture2D* GetResized(const Texture* texture, int destWidthPixel, int destHeightPixel);
    static Texture2D* GetResized(const Texture* texture, int destWidthPixel, int destHeightPixel,
                                 Rect sourceRect);

    // A new texture of `texture`'s size: `texture` through `maskTexture` with `baseColor` (the
    // "Custom/AlphaMaskShader" rule: rgb tinted by the base colour, alpha from the mask), then
    // `overlayTexture`, when given, blended over it by its alpha. None without a texture.
    static Texture2D* GetMaskedTexture(Texture* texture, Texture* maskTexture, Color baseColor,
                                       Texture* overlayTexture = nullptr);

    // Writes `texture` (readable) as PNG to `fileName` in `directoryName` below the data folder
    // (PathBelowDataFolder), making missing folders and replacing an existing file whole: a
    // failed write leaves the old file. Names that could leave the folder are refused with a log
    // line and nothing is written; no texture does nothing. Throws TextureFileError when a
    // folder or the file cannot be written.
    static void SaveTextureAsPNG(const Texture2D* texture, std::string_view directoryName,
                                 std::string_view fileName);
    // The PNG file `fileName` in `directoryName` below the data folder as a new texture (its CPU
    // copy dropped with `markNonReadable`). None, with a log line, for a refused name, a file
    // that cannot be opened or one that does not decode; throws TextureFileError when the file
    // opens but cannot be read or is shorter than a PNG header (24 bytes).
    static Texture2D* LoadTextureFromPNG(std::string_view directoryName, std::string_view fileName,
                                         bool markNonReadable);

private:
    static Texture2D* PngToTex2D(const std::filesystem::path& path, bool markNonReadable);
    static Material* MaskMaterial();
    static Material* AlphaBlendMaterial();

    // Made on first use; a runtime's end destroys them with the other assets, and the next use
    // makes them again.
    static Ref<Material> _maskMaterial;
    static Ref<Material> _alphaBlendMaterial;
};

}  // namespace engine
