/*
 * Holds blits done on the GPU against the same blits done on the CPU. With a device set in
 * `Graphics` the operations run on it; with none set the CPU draws, and the two results may differ
 * by at most 2 steps of 255. The first test goes through the texture helpers, the second hands
 * each pass kind directly to a blitter of its own. The last checks that blits restore the GL state
 * and that the device goes away with the renderer.
 */
#include "engine/render/BlitDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureExtentions.h"
#include "engine/render/TextureUtils.h"
#include "engine/render/gl/GlBlitter.h"
#include "engine/render/gl/TextureCache.h"
#include "support/GlRenderFixture.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using engine::BlitPass;
using engine::Color;
using engine::Graphics;
using engine::Rect;
using engine::RenderTexture;
using engine::Texture2D;
using engine::TextureUtils;
using engine::Vec2;

namespace {

// Colour and alpha vary on both axes at different rates, so a mirrored, shifted or
// differently filtered read shows in some channel.
Texture2D* Pattern(int w, int h, engine::FilterMode filter = engine::FilterMode::Bilinear) {
    Texture2D* texture = Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 and h - 1 spreads red and green over the full 0 to 1, and needs
            // both sides to be at least 2. In a 64 × 32 pattern the pixel (63, 31) has red and
            // green 1, blue (441 + 93) % 11 / 10 = 0.6 and alpha 0.2, as 125 % 5 is 0. Alpha stays
            // between 0.2 and 1, so no pixel is fully transparent.
            texture->SetPixel(x, y,
                              Color(static_cast<float>(x) / static_cast<float>(w - 1),
                                    static_cast<float>(y) / static_cast<float>(h - 1),
                                    static_cast<float>((x * 7 + y * 3) % 11) / 10.0f,
                                    0.2f + 0.8f * static_cast<float>((x + 2 * y) % 5) / 4.0f));
        }
    }
    texture->SetFilterMode(filter);
    texture->Apply();
    return texture;
}

// The largest difference of any channel of any pixel, in 8-bit steps.
int LargestDifference(const engine::Texture& a, const engine::Texture& b) {
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    // The expectations above record a mismatch but do not stop, so this return keeps the loop from
    // reading past the shorter image. 255 is the largest possible difference and exceeds the
    // tolerance of the tests.
    if (a.deviceImage().size() != b.deviceImage().size()) {
        return 255;
    }
    int largest = 0;
    for (std::size_t i = 0; i < a.deviceImage().size(); ++i) {
        largest = std::max(largest, std::abs(a.deviceImage()[i] - b.deviceImage()[i]));
    }
    return largest;
}

// Passes draws on to the GPU device and counts them, so that a comparison with the CPU cannot pass
// because the GPU quietly declined and the CPU drew both pictures.
class CountingDevice : public engine::BlitDevice {
public:
    explicit CountingDevice(engine::BlitDevice& gpu) : gpu_(gpu) {}
    // The answer of the wrapped device is returned unchanged, so a declined pass is still handled
    // by the caller as it would be without the counting.
    bool Draw(const BlitPass& pass, RenderTexture& dest) override {
        const bool drawn = gpu_.Draw(pass, dest);
        (drawn ? drawn_ : declined_) += 1;
        return drawn;
    }
    int drawn_ = 0;
    int declined_ = 0;

private:
    // Not owned: the wrapped device has to outlive this one.
    engine::BlitDevice& gpu_;
};

// A renderer is up, so blits run on its GPU; each case also runs with the device taken away
// (the CPU path) and the two pictures must agree within rounding.
class GlBlitTest : public testing_support::GlRenderTest {
protected:
    // Runs `operation` with no device set, which sends its blits down the CPU path, then puts back
    // the device that was set before so that the next case finds the GPU again.
    Texture2D* OnCpu(const std::function<Texture2D*()>& operation) {
        engine::BlitDevice* device = Graphics::device();
        Graphics::SetDevice(nullptr);
        Texture2D* result = operation();
        Graphics::SetDevice(device);
        return result;
    }
};

TEST_F(GlBlitTest, TextureOperationsOnTheGpuMatchTheCpu) {
    ASSERT_NE(Graphics::device(), nullptr);
    // The sizes and filters differ, so texels of the source, mask and overlay do not line up and
    // the sampling itself is compared, not just a copy.
    Texture2D* source = Pattern(64, 32);
    Texture2D* mask = Pattern(9, 5, engine::FilterMode::Point);
    Texture2D* overlay = Pattern(13, 17);
    const std::vector<std::pair<const char*, std::function<Texture2D*()>>> operations = {
        {"resize, full", [&] { return TextureUtils::GetResized(source, 20, 20); }},
        {"resize, odd rectangle",
         [&] {
             return TextureUtils::GetResized(source, 17, 9, Rect{3, 2, 41, 27});
         }},
        {"resize, enlarged", [&] { return TextureUtils::GetResized(source, 150, 70); }},
        {"masked",
         [&] { return TextureUtils::GetMaskedTexture(source, mask, Color(1, 0.5f, 0.8f, 0.9f)); }},
        {"masked with overlay",
         [&] {
             return TextureUtils::GetMaskedTexture(source, mask, Color(0.3f, 1, 1, 0.7f), overlay);
         }},
        {"copy", [&] { return engine::ToTexture2D(source); }},
    };
    engine::BlitDevice* installed = Graphics::device();
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // Lives for one iteration only, so the counts belong to a single operation. The installed
        // device is put back right after the GPU run, before the counter goes out of scope.
        CountingDevice counting(*installed);
        Graphics::SetDevice(&counting);
        Texture2D* gpu = operation();
        Graphics::SetDevice(installed);
        EXPECT_GT(counting.drawn_, 0) << "the GPU drew";
        EXPECT_EQ(counting.declined_, 0);
        Texture2D* cpu = OnCpu(operation);
        ASSERT_NE(gpu, nullptr);
        ASSERT_NE(cpu, nullptr);
        EXPECT_LE(LargestDifference(*gpu, *cpu), 2);
    }
}

TEST_F(GlBlitTest, EveryPassKindRunsOnTheGpuLikeOnTheCpu) {
    // Declared before the blitter that uses it, so it is destroyed after it.
    engine::gl::TextureCache textures;
    std::string error;
    const auto blitter = engine::gl::GlBlitter::Create(textures, error);
    ASSERT_NE(blitter, nullptr) << error;
    Texture2D* main = Pattern(10, 6);
    Texture2D* mask = Pattern(3, 7);
    Texture2D* under = Pattern(24, 12, engine::FilterMode::Point);
    // Every pass carries the same mask, tint, scale and offset, whatever its kind. The uneven
    // values on the two axes make swapped axes or a dropped offset visible.
    const auto pass = [&](BlitPass::Kind kind) {
        BlitPass p;
        p.kind = kind;
        p.main = main;
        p.mask = mask;
        p.tint = Color(0.9f, 0.4f, 0.7f, 0.6f);
        p.scale = Vec2(0.7f, 1.3f);
        p.offset = Vec2(0.2f, -0.1f);
        return p;
    };
    BlitPass clear = pass(BlitPass::Kind::Copy);
    // A pass without a main texture: the GPU has to accept it and give the same picture as the
    // CPU.
    clear.main = nullptr;
    const std::vector<std::pair<const char*, BlitPass>> cases = {
        {"copy", pass(BlitPass::Kind::Copy)},
        {"copy of nothing", clear},
        {"tinted", pass(BlitPass::Kind::Tinted)},
        {"colour", pass(BlitPass::Kind::Color)},
        {"masked", pass(BlitPass::Kind::Masked)},
        {"blended over", pass(BlitPass::Kind::BlendedOver)},
    };
    // The renderer's device stays out of the way: the CPU path draws the expected pictures.
    engine::BlitDevice* installed = Graphics::device();
    // From here on `Graphics::Blit` draws on the CPU, for the starting pictures as well as the
    // expected ones; only the direct call to the blitter uses the GPU.
    Graphics::SetDevice(nullptr);
    for (const auto& [name, blit] : cases) {
        SCOPED_TRACE(name);
        RenderTexture* gpu = RenderTexture::Create(24, 12);
        RenderTexture* cpu = RenderTexture::Create(24, 12);
        // Both start from the same picture, which only the blended pass keeps a part of.
        Graphics::Blit(under, gpu);
        Graphics::Blit(under, cpu);
        ASSERT_TRUE(blitter->Draw(blit, *gpu));
        Graphics::Blit(blit, cpu);
        EXPECT_LE(LargestDifference(*gpu, *cpu), 2);
    }
    Graphics::SetDevice(installed);
}

TEST_F(GlBlitTest, BlitsLeaveThePipelineAsTheyFoundItAndEndWithTheRenderer) {
    const engine::gl::PipelineState before = engine::gl::CurrentPipelineState();
    // Starts at -1, which is no framebuffer name, so a query that wrote nothing could not pass for
    // the default framebuffer 0.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    // The variant with an overlay, so the state is compared after a masked blit that also reads a
    // third texture.
    ASSERT_NE(
        TextureUtils::GetMaskedTexture(Pattern(8, 8), Pattern(8, 8), Color::White(), Pattern(8, 8)),
        nullptr);
    const engine::gl::PipelineState after = engine::gl::CurrentPipelineState();
    EXPECT_EQ(after.blending, before.blending);
    EXPECT_EQ(after.depthTest, before.depthTest);
    EXPECT_EQ(after.faceCulling, before.faceCulling);
    GLint framebufferAfter = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferAfter);
    EXPECT_EQ(framebufferAfter, framebuffer);

    // Destroying the renderer has to clear the device from `Graphics`, or the next blit would call
    // into a destroyed object.
    renderer_.reset();
    EXPECT_EQ(Graphics::device(), nullptr);
    // The CPU takes over.
    RenderTexture* target = RenderTexture::Create(2, 2);
    Graphics::Blit(Pattern(2, 2), target);
    // Source and target are both 2 × 2, so each pixel maps onto one texel and the comparison needs
    // no tolerance.
    EXPECT_EQ(target->DevicePixel(1, 1), Pattern(2, 2)->DevicePixel(1, 1));
}

}  // namespace
