#include "engine/render/Graphics.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

Color SampleOrWhite(const Texture* texture, const Vec2& uv) {
    return texture ? texture->Sample(uv) : Color::White();
}

// Runs `shade(uv, destination)` for every pixel centre of the target and stores the result.
template <class Shade>
void Draw(RenderTexture* dest, Shade shade) {
    RenderTexture::SetActive(dest);
    if (!dest) {
        Log::Warning("Graphics.Blit: no destination; the screen has no image without a display");
        return;
    }
    dest->EnsureCreated();
    const float w = static_cast<float>(dest->width());
    const float h = static_cast<float>(dest->height());
    for (int y = 0; y < dest->height(); ++y) {
        for (int x = 0; x < dest->width(); ++x) {
            const Vec2 uv((static_cast<float>(x) + 0.5f) / w, (static_cast<float>(y) + 0.5f) / h);
            dest->WritePixel(x, y, shade(uv, dest->DevicePixel(x, y)));
        }
    }
}

}  // namespace

void Graphics::Blit(const Texture* source, RenderTexture* dest) {
    Blit(source, dest, Vec2(1.0f), Vec2(0.0f));
}

void Graphics::Blit(const Texture* source, RenderTexture* dest, const Vec2& scale,
                    const Vec2& offset) {
    Draw(dest, [&](const Vec2& uv, const Color&) {
        return source ? source->Sample(uv * scale + offset) : Color::Clear();
    });
}

void Graphics::Blit(const Texture* source, RenderTexture* dest, const Material& material) {
    const Texture* main = source ? source : material.mainTexture();
    const Color tint = material.color();
    switch (material.shader()->kind()) {
        case Shader::Kind::Standard:
            Draw(dest,
                 [&](const Vec2& uv, const Color&) { return SampleOrWhite(main, uv) * tint; });
            break;
        case Shader::Kind::UnlitColor:
            Draw(dest, [&](const Vec2&, const Color&) { return tint; });
            break;
        case Shader::Kind::UnlitTexture:
            Draw(dest, [&](const Vec2& uv, const Color&) { return SampleOrWhite(main, uv); });
            break;
        case Shader::Kind::AlphaMask: {
            const Texture* mask = material.GetTexture("_Mask");
            const Color base = material.GetColor("_BaseColor");
            Draw(dest, [&](const Vec2& uv, const Color&) {
                const Color texel = SampleOrWhite(main, uv);
                return Color(texel.r * base.r, texel.g * base.g, texel.b * base.b,
                             SampleOrWhite(mask, uv).a * base.a);
            });
            break;
        }
        case Shader::Kind::AlphaBlended:
            Draw(dest, [&](const Vec2& uv, const Color& under) {
                const Color over = SampleOrWhite(main, uv);
                const float keep = 1.0f - over.a;
                return Color(over.r * over.a + under.r * keep, over.g * over.a + under.g * keep,
                             over.b * over.a + under.b * keep, over.a + under.a * keep);
            });
            break;
    }
}

}  // namespace engine
