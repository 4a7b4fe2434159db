/*
 * Copies a texture by drawing it into a temporary render target and reading that back into a new
 * texture.
 */
#include "engine/render/TextureExtentions.h"

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {

Texture2D* ToTexture2D(const Texture* texture) {
    if (!texture) {
        return nullptr;
    }
    const int width = texture->width();
    const int height = texture->height();
    Texture2D* copy = Texture2D::Create(width, height, TextureFormat::RGBA32, false);
    RenderTexture* previous = RenderTexture::active();
    RenderTexture* target = RenderTexture::GetTemporary(width, height, 32);
    Graphics::Blit(texture, target);
    // ReadPixels reads from the active render texture, so the target has to be made active first.
    RenderTexture::SetActive(target);
    copy->ReadPixels(Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, 0, 0);
    // Brings the device image level with the pixels just read.
    copy->Apply();
    RenderTexture::SetActive(previous);
    RenderTexture::ReleaseTemporary(target);
    return copy;
}

}  // namespace engine
