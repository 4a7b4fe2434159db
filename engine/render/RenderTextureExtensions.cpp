/*
 * Reads a render texture back into a new Texture2D by making it the active target while ReadPixels
 * runs. The short form passes the full rectangle to the other one, which fits the rectangle to the
 * source, copies, and then restores the earlier target.
 */
#include "engine/render/RenderTextureExtensions.h"

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {

Texture2D* ConvertToTexture(RenderTexture* rt) {
    if (!rt) {
        return nullptr;
    }
    return ConvertToTexture(
        rt, Rect{0.0f, 0.0f, static_cast<float>(rt->width()), static_cast<float>(rt->height())});
}

Texture2D* ConvertToTexture(RenderTexture* rt, Rect rect) {
    if (!rt) {
        return nullptr;
    }
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(rt);
    const float width = static_cast<float>(rt->width());
    const float height = static_cast<float>(rt->height());
    // Each axis is handled alone: with `rt` 100 wide, x = 60 and width = 50 reach 110, so the read
    // becomes x = 0, width = 100 while y and height stay as asked.
    if (rect.x + rect.width > width) {
        Log::Warning(
            Log::Compose("rt.width={0}, read request={1}", rt->width(), rect.x + rect.width));
        rect.x = 0.0f;
        rect.width = width;
    }
    if (rect.y + rect.height > height) {
        Log::Warning(Log::Compose("Assertion: rt.height={0}, read request={1}", rt->height(),
                                  rect.y + rect.height));
        rect.y = 0.0f;
        rect.height = height;
    }
    Texture2D* texture = Texture2D::Create(
        static_cast<int>(rect.width), static_cast<int>(rect.height), TextureFormat::ARGB32, false);
    texture->ReadPixels(rect, 0, 0, false);
    texture->Apply(false);
    // There is no scope guard here, so a return added above must restore the target itself.
    RenderTexture::SetActive(previous);
    return texture;
}

}  // namespace engine
