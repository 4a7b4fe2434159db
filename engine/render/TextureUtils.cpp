/*
 * Resizes and masks textures by drawing them into a temporary render target and converting the
 * result to a new texture. Both operations keep the same order: remember the active target, take a
 * temporary, draw, read back, restore, release. ResizeWindow does the arithmetic for resizing,
 * while masking uses two materials that are made on first use and shared between calls.
 */
#include "engine/render/TextureUtils.h"

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTextureExtensions.h"
#include "engine/render/Texture2D.h"

namespace engine {

Ref<Material> TextureUtils::_maskMaterial;
Ref<Material> TextureUtils::_alphaBlendMaterial;

TextureUtils::SampleWindow TextureUtils::ResizeWindow(int width, int height, int destWidth,
                                                      int destHeight, const Rect& sourceRect) {
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    const float dW = static_cast<float>(destWidth);
    const float dH = static_cast<float>(destHeight);
    const float w = sourceRect.width;
    const float h = sourceRect.height;
    SampleWindow window;
    // The shorter side of the rectangle sets its own axis, and the other follows from the
    // destination's shape. All of a 200 × 100 texture drawn into 50 × 50 takes the second branch:
    // scale.y = 1 and scale.x = 50 / (0.5 × 200) = 0.5.
    if (w < h) {
        window.scale.x = w / W;
        window.scale.y = dH / ((dW / w) * H);
    } else {
        window.scale.y = h / H;
        window.scale.x = dW / ((dH / h) * W);
    }
    // The first term is 0 for a rectangle centred on the texture. The second leaves equal margins
    // on both sides: a scale of 0.5 gives an offset of 0.25, the middle half.
    window.offset.x = (W / 2.0f - (sourceRect.x + w / 2.0f)) / W + (1.0f - window.scale.x) / 2.0f;
    window.offset.y = (H / 2.0f - (sourceRect.y + h / 2.0f)) / H + (1.0f - window.scale.y) / 2.0f;
    return window;
}

Texture2D* TextureUtils::GetResized(const Texture* texture, int destWidthPixel,
                                    int destHeightPixel) {
    // Tested here as well as in the overload below, because the full rectangle is built from the
    // texture's own size.
    if (!texture) {
        return nullptr;
    }
    return GetResized(texture, destWidthPixel, destHeightPixel,
                      Rect{0.0f, 0.0f, static_cast<float>(texture->width()),
                           static_cast<float>(texture->height())});
}

Texture2D* TextureUtils::GetResized(const Texture* texture, int destWidthPixel, int destHeightPixel,
                                    Rect sourceRect) {
    if (!texture) {
        return nullptr;
    }
    // Refused before a temporary is taken, so this return has nothing to restore or release.
    if (destWidthPixel < 1 || destHeightPixel < 1) {
        Log::Error(Log::Compose("GetResized: no texture of {0}x{1} pixels", destWidthPixel,
                                destHeightPixel));
        return nullptr;
    }
    RenderTexture* previous = RenderTexture::active();
    RenderTexture* target = RenderTexture::GetTemporary(destWidthPixel, destHeightPixel, 0,
                                                        RenderTextureFormat::ARGB32);
    Log::Format(
        "GetResized: \ntex.width={0}, tex.height={1}\nsourceRect x={2}, y={3}, w={4}, h={5}\n"
        "destSize w={6}, h={7}",
        texture->width(), texture->height(), sourceRect.x, sourceRect.y, sourceRect.width,
        sourceRect.height, destWidthPixel, destHeightPixel);
    const SampleWindow window = ResizeWindow(texture->width(), texture->height(), destWidthPixel,
                                             destHeightPixel, sourceRect);
    Log::Format("GetResized: scale.x={0}, scale.y={1}\noffset.x={2}, offset.y={3}", window.scale.x,
                window.scale.y, window.offset.x, window.offset.y);
    Graphics::Blit(texture, target, window.scale, window.offset);
    // The pixels must be read back before the temporary is released.
    Texture2D* resized = ConvertToTexture(target);
    RenderTexture::SetActive(previous);
    RenderTexture::ReleaseTemporary(target);
    return resized;
}

Material* TextureUtils::MaskMaterial() {
    if (!_maskMaterial) {
        _maskMaterial = Ref<Material>(Material::Create(Shader::Find("Custom/AlphaMaskShader")));
    }
    return _maskMaterial.get();
}

Material* TextureUtils::AlphaBlendMaterial() {
    if (!_alphaBlendMaterial) {
        _alphaBlendMaterial =
            Ref<Material>(Material::Create(Shader::Find("Mobile/Particles/Alpha Blended")));
    }
    return _alphaBlendMaterial.get();
}

Texture2D* TextureUtils::GetMaskedTexture(Texture* texture, Texture* maskTexture, Color baseColor,
                                          Texture* overlayTexture) {
    if (!texture) {
        return nullptr;
    }
    Material* mask = MaskMaterial();
    // The material is shared and keeps its settings between calls, so all three are set each time,
    // even when the mask is null.
    mask->SetTexture("_MainTex", texture);
    mask->SetTexture("_Mask", maskTexture);
    mask->SetColor("_BaseColor", baseColor);
    RenderTexture* previous = RenderTexture::active();
    RenderTexture* target = RenderTexture::GetTemporary(texture->width(), texture->height(), 0,
                                                        RenderTextureFormat::ARGB32);
    // The material already carries the picture as _MainTex, so no source is passed.
    Graphics::Blit(nullptr, target, *mask);
    if (overlayTexture) {
        // Drawn second and onto the same target, so the overlay blends over the masked picture and
        // is not masked itself.
        Graphics::Blit(overlayTexture, target, *AlphaBlendMaterial());
    }
    Texture2D* masked = ConvertToTexture(target);
    RenderTexture::SetActive(previous);
    RenderTexture::ReleaseTemporary(target);
    return masked;
}

}  // namespace engine
