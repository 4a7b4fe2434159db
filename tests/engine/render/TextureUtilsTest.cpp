/*
 * Covers the helpers that derive one texture from another: resizing, masking, and copying images
 * or render targets back into readable textures. These draw or read through render targets, so the
 * tests set a target of their own as active first and check that it is active again afterwards.
 * The source images encode position in their colours, which lets a result pixel tell where it was
 * sampled. The last test counts engine assets to see that intermediate targets go back to the
 * pool.
 */
#include "engine/core/DataAsset.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTextureExtensions.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureExtentions.h"
#include "engine/render/TextureUtils.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Color;
using engine::ConvertToTexture;
using engine::DataAssets;
using engine::Rect;
using engine::RenderTexture;
using engine::Texture2D;
using engine::TextureFormat;
using engine::TextureUtils;
using engine::Vec2;
using testing_support::TestContext;

namespace {

// One and a half steps of an 8-bit channel, enough for the rounding of a draw and a read back.
void ExpectColorNear(const Color& actual, const Color& expected, float tolerance = 1.5f / 255.0f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

Texture2D* Solid(int w, int h, const Color& color) {
    Texture2D* texture = Texture2D::Create(w, h);
    texture->SetPixels(std::vector<Color>(static_cast<std::size_t>(w * h), color));
    // The helpers under test sample the device image, so the pixels must be uploaded before use.
    texture->Apply();
    return texture;
}

// Red grows with x, green with y, so a sampled colour tells where it was read.
Texture2D* Gradient(int w, int h) {
    Texture2D* texture = Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            texture->SetPixel(x, y,
                              Color(static_cast<float>(x) / static_cast<float>(w - 1),
                                    static_cast<float>(y) / static_cast<float>(h - 1), 0.5f, 1.0f));
        }
    }
    texture->Apply();
    return texture;
}

// A target whose every pixel is distinct: (x, y) holds red x / 255 and green y / 255.
RenderTexture* Numbered(int w, int h) {
    RenderTexture* target = RenderTexture::Create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Whole steps of an 8-bit channel need no rounding, which allows exact comparison
            // later. Sizes must not exceed 256, or the values pass 1.
            target->WritePixel(x, y, Color(x / 255.0f, y / 255.0f, 0.0f, 1.0f));
        }
    }
    return target;
}

TEST(TextureUtilsTest, ResizeWindowUsesTheShorterSideWholeAndCropsTheOther) {
    struct Case {
        const char* name;
        int width, height, destWidth, destHeight;
        Rect source;
        // Both are fractions of the texture, in the form a blit takes: a destination fraction
        // samples at itself times scale plus offset.
        Vec2 scale, offset;
    };
    const Case cases[] = {
        {"wide, full", 1000, 500, 200, 200, {0, 0, 1000, 500}, {0.5f, 1.0f}, {0.25f, 0.0f}},
        // The window is centred on the rectangle's centre mirrored through the texture's.
        {"wide, left half", 1000, 500, 200, 200, {0, 0, 500, 500}, {0.5f, 1.0f}, {0.5f, 0.0f}},
        {"wide into wide", 1000, 500, 200, 100, {0, 0, 1000, 500}, {1.0f, 1.0f}, {0.0f, 0.0f}},
        {"odd, wide",
         101,
         51,
         32,
         32,
         {0, 0, 101, 51},
         {51.0f / 101.0f, 1.0f},
         {(1.0f - 51.0f / 101.0f) / 2.0f, 0.0f}},
        {"odd, tall",
         51,
         101,
         32,
         16,
         {0, 0, 51, 101},
         {1.0f, 16.0f * 51.0f / (32.0f * 101.0f)},
         {0.0f, (1.0f - 16.0f * 51.0f / (32.0f * 101.0f)) / 2.0f}},
        {"tall rectangle",
         100,
         100,
         10,
         10,
         {10, 20, 20, 40},
         {0.2f, 0.2f},
         {(50.0f - 20.0f) / 100.0f + 0.4f, (50.0f - 40.0f) / 100.0f + 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureUtils::SampleWindow window =
            TextureUtils::ResizeWindow(c.width, c.height, c.destWidth, c.destHeight, c.source);
        // The window is plain arithmetic on sizes, so this test needs neither a context nor a
        // texture.
        EXPECT_NEAR(window.scale.x, c.scale.x, 1e-6f);
        EXPECT_NEAR(window.scale.y, c.scale.y, 1e-6f);
        EXPECT_NEAR(window.offset.x, c.offset.x, 1e-6f);
        EXPECT_NEAR(window.offset.y, c.offset.y, 1e-6f);
    }
}

TEST(TextureUtilsTest, GetResizedDrawsTheWindowIntoANewTextureAndLogsIt) {
    TestContext context;
    RenderTexture* before = RenderTexture::Create(4, 4);
    RenderTexture::SetActive(before);
    Texture2D* resized = TextureUtils::GetResized(Gradient(1000, 500), 200, 200);

    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->width(), 200);
    EXPECT_EQ(resized->height(), 200);
    EXPECT_TRUE(resized->isReadable());
    // Resizing draws into a target of its own and must hand the active one back.
    EXPECT_EQ(RenderTexture::active(), before);
    // The centre half of the width: destination column x reads source u = (x + ½) / 400 + ¼.
    for (int x : {0, 100, 199}) {
        const float u = (static_cast<float>(x) + 0.5f) / 400.0f + 0.25f;
        // At x = 0, u is 0.25125, which is column 250.75 of the source. The expected green of 0.5
        // is itself approximate, since row 100 has its centre at 0.5025, and the wider tolerance
        // allows for that.
        ExpectColorNear(resized->GetPixel(x, 100),
                        Color((u * 1000.0f - 0.5f) / 999.0f, 0.5f, 0.5f, 1.0f), 2.5f / 255.0f);
    }
    EXPECT_TRUE(context.log().Contains(
        "GetResized: \ntex.width=1000, tex.height=500\nsourceRect x=0, y=0, w=1000, h=500\n"
        "destSize w=200, h=200"));
    EXPECT_TRUE(
        context.log().Contains("GetResized: scale.x=0.5, scale.y=1\noffset.x=0.25, "
                               "offset.y=0"));

    // Odd sizes give exactly the size asked for.
    Texture2D* odd = TextureUtils::GetResized(Gradient(101, 51), 33, 17, Rect{1, 2, 99, 47});
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->width(), 33);
    EXPECT_EQ(odd->height(), 17);
    EXPECT_EQ(RenderTexture::active(), before);

    // A null source or a destination without area gives null rather than an empty texture.
    EXPECT_EQ(TextureUtils::GetResized(nullptr, 10, 10), nullptr);
    EXPECT_EQ(TextureUtils::GetResized(Gradient(4, 4), 0, 10), nullptr);
}

TEST(TextureUtilsTest, MaskedTextureTintsByTheBaseColourAndTakesTheMasksShape) {
    TestContext context;
    // The low alpha of 0.1 is there to show that the main texture's alpha does not enter the
    // result.
    Texture2D* main = Solid(8, 4, Color(0.5f, 1.0f, 1.0f, 0.1f));
    // Opaque on the left half, clear on the right.
    Texture2D* mask = Texture2D::Create(2, 1);
    mask->SetPixel(0, 0, Color(0.0f, 0.0f, 0.0f, 1.0f));
    mask->SetPixel(1, 0, Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The mask is stretched from 2 pixels to 8. Point sampling keeps a hard edge between the
    // halves, where smoothing would give the samples near the middle a partial alpha.
    mask->SetFilterMode(engine::FilterMode::Point);
    mask->Apply();
    const Color base(1.0f, 0.5f, 1.0f, 0.8f);
    RenderTexture* before = RenderTexture::Create(2, 2);
    RenderTexture::SetActive(before);

    Texture2D* plain = TextureUtils::GetMaskedTexture(main, mask, base);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->width(), 8);
    EXPECT_EQ(plain->height(), 4);
    EXPECT_EQ(RenderTexture::active(), before);
    // Column 1 has its centre at 1.5 / 8 = 0.19, in the opaque half: colour is main times base,
    // and alpha is 1 x 0.8. Column 6 lies at 0.81 in the clear half, where the colour is the same
    // but alpha is 0.
    ExpectColorNear(plain->GetPixel(1, 1), Color(0.5f, 0.5f, 1.0f, 0.8f));
    ExpectColorNear(plain->GetPixel(6, 1), Color(0.5f, 0.5f, 1.0f, 0.0f));

    // The overlay goes over the masked image by its own alpha: rgb by it, alpha "over".
    Texture2D* overlaid = TextureUtils::GetMaskedTexture(
        main, mask, base, Solid(8, 4, Color(1.0f, 0.0f, 0.0f, 0.25f)));
    ASSERT_NE(overlaid, nullptr);
    EXPECT_EQ(RenderTexture::active(), before);
    // The overlay's 0.25 mixes with 0.75 of the masked colour: red 0.25 + 0.375 = 0.625, green
    // 0.375, blue 0.75. Alpha is 0.25 + 0.6 = 0.85. Where the mask is clear, the overlay's own
    // 0.25 remains.
    ExpectColorNear(overlaid->GetPixel(1, 1),
                    Color(0.25f + 0.5f * 0.75f, 0.5f * 0.75f, 0.75f, 0.25f + 0.8f * 0.75f));
    ExpectColorNear(overlaid->GetPixel(6, 1),
                    Color(0.25f + 0.5f * 0.75f, 0.5f * 0.75f, 0.75f, 0.25f));

    EXPECT_EQ(TextureUtils::GetMaskedTexture(nullptr, mask, base), nullptr);
}

TEST(RenderTextureReadbackTest, ReadsARectangleOrTheWholeAxisItRunsPast) {
    TestContext context;
    RenderTexture* rt = Numbered(100, 50);
    RenderTexture* before = RenderTexture::Create(2, 2);
    RenderTexture::SetActive(before);
    struct Case {
        const char* name;
        Rect rect;
        int width, height;
        int firstX, firstY;  // the target pixel read into (0, 0)
        const char* line;    // the log line it gives, if any
    };
    // An axis on which start plus size passes the target's edge is read whole from 0, and the
    // other keeps its request. 10 + 100 = 110 passes 100, so the full width is read. 20 + 40 = 60
    // passes 50, so all 50 rows are read while the columns stay at 3 to 7. Fractions are cut off,
    // not rounded: 3.9 becomes a width of 3.
    const Case cases[] = {
        {"inside", {10, 5, 20, 10}, 20, 10, 10, 5, nullptr},
        {"past the width", {10, 0, 100, 50}, 100, 50, 0, 0, "rt.width=100, read request=110"},
        {"past the height",
         {3, 20, 5, 40},
         5,
         50,
         3,
         0,
         "Assertion: rt.height=50, read request=60"},
        {"fractions truncated", {2.5f, 1.5f, 3.9f, 2.9f}, 3, 2, 2, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without an expected line requires an empty log, so nothing may remain from the
        // case before.
        context.log().Clear();
        Texture2D* read = ConvertToTexture(rt, c.rect);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->width(), c.width);
        EXPECT_EQ(read->height(), c.height);
        EXPECT_EQ(read->format(), TextureFormat::ARGB32);
        EXPECT_FALSE(read->mipChain());
        // The first and last pixels together fix both the position and the extent of what was
        // read.
        EXPECT_EQ(read->GetPixel(0, 0), rt->DevicePixel(c.firstX, c.firstY));
        EXPECT_EQ(read->GetPixel(c.width - 1, c.height - 1),
                  rt->DevicePixel(c.firstX + c.width - 1, c.firstY + c.height - 1));
        // The device image is uploaded too.
        EXPECT_EQ(read->DevicePixel(c.width - 1, 0), read->GetPixel(c.width - 1, 0));
        if (c.line) {
            EXPECT_TRUE(context.log().Contains(c.line));
        } else {
            EXPECT_TRUE(context.log().lines().empty());
        }
        EXPECT_EQ(RenderTexture::active(), before);
    }
    Texture2D* whole = ConvertToTexture(rt);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->width(), 100);
    EXPECT_EQ(whole->GetPixel(99, 49), rt->DevicePixel(99, 49));
    EXPECT_EQ(ConvertToTexture(nullptr), nullptr);
    EXPECT_EQ(ConvertToTexture(nullptr, Rect{0, 0, 1, 1}), nullptr);
}

TEST(TextureCopyTest, ToTexture2DCopiesImagesAndRenderTargets) {
    TestContext context;
    RenderTexture* before = RenderTexture::Create(2, 2);
    RenderTexture::SetActive(before);
    Texture2D* image = Gradient(7, 5);
    image->Apply(true, true);  // only the device image is left to copy from
    RenderTexture* target = Numbered(6, 3);
    // The casts give both list entries one type, which the loop needs to deduce its list. Through
    // the base class, images and render targets take the same checks.
    for (const engine::Texture* source : {static_cast<const engine::Texture*>(image),
                                          static_cast<const engine::Texture*>(target)}) {
        Texture2D* copy = engine::ToTexture2D(source);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->width(), source->width());
        EXPECT_EQ(copy->height(), source->height());
        EXPECT_EQ(copy->format(), TextureFormat::RGBA32);
        EXPECT_FALSE(copy->mipChain());
        EXPECT_TRUE(copy->isReadable());
        for (int y = 0; y < source->height(); ++y) {
            for (int x = 0; x < source->width(); ++x) {
                // The image has no CPU copy left, so the reference comes from the device on both
                // kinds of source.
                ExpectColorNear(copy->GetPixel(x, y), source->DevicePixel(x, y));
            }
        }
        EXPECT_EQ(RenderTexture::active(), before);
    }
    EXPECT_EQ(engine::ToTexture2D(nullptr), nullptr);
}

// A temporary kept in use would make every later call create another render target.
TEST(TextureUtilsTest, RepeatedOperationsReuseTheirTemporaries) {
    TestContext context;
    Texture2D* source = Gradient(16, 8);
    Texture2D* mask = Solid(16, 8, Color::White());
    const std::vector<std::pair<const char*, std::function<Texture2D*()>>> operations = {
        {"GetResized", [&] { return TextureUtils::GetResized(source, 8, 8); }},
        {"GetMaskedTexture",
         [&] { return TextureUtils::GetMaskedTexture(source, mask, Color::White(), source); }},
        {"ToTexture2D", [&] { return engine::ToTexture2D(source); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // The first call may create the temporaries, so the count is taken only after it. The
        // second call must find them released in the pool and add nothing but its result; one that
        // was not returned would raise the count further.
        ASSERT_NE(operation(), nullptr);
        const std::size_t assets = DataAssets::Count();
        ASSERT_NE(operation(), nullptr);
        EXPECT_EQ(DataAssets::Count(), assets + 1) << "only the returned texture is new";
    }
}

}  // namespace
