/*
 * Draws full-target passes into a render texture. The convenience forms of Blit only translate a
 * source or a material into a BlitPass; the form taking a pass selects the destination, tries the
 * installed device and otherwise shades every pixel on the CPU. The installed device is the one
 * piece of state kept here.
 */
#include "engine/render/Graphics.h"

#include "engine/core/Log.h"
#include "engine/render/BlitDevice.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// Returns a reference to the stored pointer, so the getter and the setter share one variable, null
// until a device is installed.
BlitDevice*& InstalledDevice() {
    static BlitDevice* device = nullptr;
    return device;
}

Color SampleOrWhite(const Texture* texture, const Vec2& uv) {
    return texture ? texture->Sample(uv) : Color::White();
}

// `under` is the destination's present pixel and matters only to BlendedOver. Scale and offset
// apply only to Copy, where a missing texture gives clear instead of white.
Color Shade(const BlitPass& pass, const Vec2& uv, const Color& under) {
    switch (pass.kind) {
        case BlitPass::Kind::Copy:
            return pass.main ? pass.main->Sample(uv * pass.scale + pass.offset) : Color::Clear();
        case BlitPass::Kind::Tinted:
            return SampleOrWhite(pass.main, uv) * pass.tint;
        case BlitPass::Kind::Color:
            return pass.tint;
        case BlitPass::Kind::Masked: {
            const Color texel = SampleOrWhite(pass.main, uv);
            // Opacity comes from the mask and the tint; the main texture's own alpha is ignored.
            return Color(texel.r * pass.tint.r, texel.g * pass.tint.g, texel.b * pass.tint.b,
                         SampleOrWhite(pass.mask, uv).a * pass.tint.a);
        }
        case BlitPass::Kind::BlendedOver: {
            const Color over = SampleOrWhite(pass.main, uv);
            // Source-over with a colour not premultiplied by alpha. Red 1 at alpha 0.25 over red
            // 0.2 at alpha 1 gives 0.25 + 0.2 * 0.75 = 0.4, and alpha stays 0.25 + 0.75 = 1.
            const float keep = 1.0f - over.a;
            return Color(over.r * over.a + under.r * keep, over.g * over.a + under.g * keep,
                         over.b * over.a + under.b * keep, over.a + under.a * keep);
        }
    }
    return Color::Clear();
}

void DrawOnCpu(const BlitPass& pass, RenderTexture& dest) {
    const float w = static_cast<float>(dest.width());
    const float h = static_cast<float>(dest.height());
    for (int y = 0; y < dest.height(); ++y) {
        for (int x = 0; x < dest.width(); ++x) {
            // The half-pixel shift samples at pixel centres: a target 4 wide uses u = 0.125,
            // 0.375, 0.625 and 0.875.
            const Vec2 uv((static_cast<float>(x) + 0.5f) / w, (static_cast<float>(y) + 0.5f) / h);
            dest.WritePixel(x, y, Shade(pass, uv, dest.DevicePixel(x, y)));
        }
    }
}

}  // namespace

void Graphics::Blit(const BlitPass& pass, RenderTexture* dest) {
    // Done before the null check, so a blit to no destination also changes the active target.
    RenderTexture::SetActive(dest);
    if (!dest) {
        Log::Warning("Graphics.Blit: no destination; the screen has no image without a display");
        return;
    }
    dest->EnsureCreated();
    BlitDevice* device = InstalledDevice();
    // A device that returns false has declined the pass, and the CPU draws it instead.
    if (device && device->Draw(pass, *dest)) {
        return;
    }
    DrawOnCpu(pass, *dest);
}

void Graphics::Blit(const Texture* source, RenderTexture* dest) {
    Blit(source, dest, Vec2(1.0f), Vec2(0.0f));
}

void Graphics::Blit(const Texture* source, RenderTexture* dest, const Vec2& scale,
                    const Vec2& offset) {
    BlitPass pass;
    pass.main = source;
    pass.scale = scale;
    pass.offset = offset;
    Blit(pass, dest);
}

void Graphics::Blit(const Texture* source, RenderTexture* dest, const Material& material) {
    BlitPass pass;
    pass.main = source ? source : material.mainTexture();
    pass.tint = material.color();
    switch (material.shader()->kind()) {
        case Shader::Kind::Standard:
            pass.kind = BlitPass::Kind::Tinted;
            break;
        case Shader::Kind::UnlitColor:
            pass.kind = BlitPass::Kind::Color;
            break;
        case Shader::Kind::UnlitTexture:
            pass.kind = BlitPass::Kind::Tinted;
            // Drops the material colour set above, so the texture shows untinted.
            pass.tint = Color::White();
            break;
        case Shader::Kind::AlphaMask:
            pass.kind = BlitPass::Kind::Masked;
            pass.mask = material.GetTexture("_Mask");
            pass.tint = material.GetColor("_BaseColor");
            break;
        case Shader::Kind::AlphaBlended:
            pass.kind = BlitPass::Kind::BlendedOver;
            break;
    }
    Blit(pass, dest);
}

BlitDevice* Graphics::device() {
    return InstalledDevice();
}

void Graphics::SetDevice(BlitDevice* device) {
    InstalledDevice() = device;
}

}  // namespace engine
