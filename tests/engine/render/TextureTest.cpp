/*
 * Tests textures on both of their sides: the CPU copy reached by SetPixel, GetPixel and
 * EncodeToPNG, and the device image that Apply uploads and DevicePixel reads. The blit tests draw
 * small known textures into render targets and compare pixels with values worked out by hand.
 * Others cover the pool of temporary targets, reading back from the active target, and PNG
 * encoding and decoding. The malformed PNG cases are built by damaging a valid file, with helpers
 * that repair its header checksum so that decoding reaches the intended check.
 */
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using engine::Color;
using engine::Graphics;
using engine::Material;
using engine::Rect;
using engine::RenderTexture;
using engine::Shader;
using engine::Texture2D;
using engine::TextureFormat;
using engine::Vec2;
using testing_support::TestContext;

namespace {

// One and a half steps of an 8-bit channel: a result may be off by one step after sampling and
// rounding, but not by two.
void ExpectColorNear(const Color& actual, const Color& expected, float tolerance = 1.5f / 255.0f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

Texture2D* Solid(int w, int h, const Color& color) {
    Texture2D* texture = Texture2D::Create(w, h);
    // SetPixels gets one colour for each pixel, w * h in all, and Apply then moves them to the
    // device image that a blit samples.
    texture->SetPixels(std::vector<Color>(static_cast<std::size_t>(w * h), color));
    texture->Apply();
    return texture;
}

// Red grows with x across the texture, so a sampled red tells which column was read.
Texture2D* HorizontalGradient(int w, int h) {
    Texture2D* texture = Texture2D::Create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 makes the last column exactly 1, so w must be at least 2. At w =
            // 1000, column c holds red c / 999.
            texture->SetPixel(x, y, Color(static_cast<float>(x) / static_cast<float>(w - 1), 0, 0));
        }
    }
    texture->Apply();
    return texture;
}

TEST(BlitTest, ScaleAndOffsetSelectTheSampledWindow) {
    TestContext context;
    Texture2D* source = HorizontalGradient(1000, 500);
    struct Case {
        Vec2 scale;
        Vec2 offset;
        const char* window;
    };
    const Case cases[] = {
        {{0.5f, 1.0f}, {0.25f, 0.0f}, "centre half"},
        {{0.5f, 1.0f}, {0.5f, 0.0f}, "right half"},
        {{1.0f, 1.0f}, {0.0f, 0.0f}, "whole"},
    };
    for (const Case& c : cases) {
        RenderTexture* target = RenderTexture::GetTemporary(200, 200);
        Graphics::Blit(source, target, c.scale, c.offset);
        // Blit leaves its target active, and callers that need the former target must restore it
        // themselves.
        EXPECT_EQ(RenderTexture::active(), target);
        for (int x : {0, 50, 100, 150, 199}) {
            // Destination pixel centre u samples source u × scale + offset.
            const float u = (static_cast<float>(x) + 0.5f) / 200.0f * c.scale.x + c.offset.x;
            // Column i has its centre at (i + 0.5) / 1000, hence the half subtracted. For "centre
            // half" and x = 0, u is 0.00125 + 0.25 = 0.25125 and the column 250.75: the filter
            // mixes columns 250 and 251, and red is 250.75 / 999, about 0.251.
            const float column = u * 1000.0f - 0.5f;
            const Color expected(column / 999.0f, 0.0f, 0.0f, 1.0f);
            // The gradient is the same in every row, so the first and last rows must agree.
            ExpectColorNear(target->DevicePixel(x, 0), expected);
            ExpectColorNear(target->DevicePixel(x, 199), expected);
        }
        // Releasing at the end of the pass lets the next case take the same target from the pool.
        RenderTexture::ReleaseTemporary(target);
    }
}

TEST(BlitTest, SamplingClampsAtTheEdges) {
    TestContext context;
    Texture2D* source = HorizontalGradient(10, 1);
    RenderTexture* target = RenderTexture::Create(4, 1);
    // The offset moves all samples to u between 2.125 and 2.875, past the right edge, where
    // clamping repeats the last column with red 1. Wrapping would give the first pixel u = 0.125
    // instead, a red of only about 0.08.
    Graphics::Blit(source, target, Vec2(1.0f), Vec2(2.0f, 0.0f));
    for (int x = 0; x < 4; ++x) {
        ExpectColorNear(target->DevicePixel(x, 0), Color(1.0f, 0.0f, 0.0f, 1.0f));
    }
}

TEST(BlitTest, AlphaMaskShaderTintsTheMainTextureAndTakesTheMasksAlpha) {
    TestContext context;
    Material* mask = Material::Create(Shader::Find("Custom/AlphaMaskShader"));
    mask->SetTexture("_MainTex", Solid(8, 8, Color(0.5f, 1.0f, 1.0f, 1.0f)));
    mask->SetTexture("_Mask", Solid(8, 8, Color(0.0f, 0.0f, 0.0f, 0.5f)));
    mask->SetColor("_BaseColor", Color(1.0f, 0.5f, 1.0f, 0.8f));
    RenderTexture* target = RenderTexture::Create(8, 8);

    Graphics::Blit(nullptr, target, *mask);
    // Colour is main times base: 0.5 x 1, 1 x 0.5 and 1 x 1. Alpha is the mask's 0.5 times the
    // base's 0.8, which gives 0.4. The mask's black colour plays no part.
    ExpectColorNear(target->DevicePixel(3, 3), Color(0.5f, 0.5f, 1.0f, 0.4f));

    // A given source stands in for the material's main texture.
    Graphics::Blit(Solid(2, 2, Color(0.2f, 0.2f, 0.2f, 1.0f)), target, *mask);
    // The first result is replaced, not blended with, although the drawn alpha is only 0.4.
    ExpectColorNear(target->DevicePixel(3, 3), Color(0.2f, 0.1f, 0.2f, 0.4f));
}

TEST(BlitTest, AlphaBlendedShaderDrawsOverWhatTheTargetHolds) {
    TestContext context;
    Material* blend = Material::Create(Shader::Find("Mobile/Particles/Alpha Blended"));
    RenderTexture* target = RenderTexture::Create(4, 4);
    target->Clear(Color(0.0f, 0.0f, 1.0f, 1.0f));
    Graphics::Blit(Solid(4, 4, Color(1.0f, 0.0f, 0.0f, 0.25f)), target, *blend);
    // Colour is weighted by the source's alpha: 0.25 red plus 0.75 of the blue already there.
    // Alpha adds up without that weight, 0.25 + 1 x 0.75 = 1; weighting it like the colours would
    // give 0.0625 + 0.75 and leave an opaque target partly transparent.
    ExpectColorNear(target->DevicePixel(1, 1), Color(0.25f, 0.0f, 0.75f, 1.0f));

    target->Clear(Color::Clear());
    Graphics::Blit(Solid(4, 4, Color(1.0f, 1.0f, 1.0f, 0.5f)), target, *blend);
    // Over an empty target, white at alpha 0.5 leaves 0.5 in the colours, and the alpha stays 0.5
    // rather than 0.25.
    ExpectColorNear(target->DevicePixel(1, 1), Color(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(RenderTextureTest, TemporariesAreReusedOnlyAfterReleaseAndBuffersComeBack) {
    TestContext context;
    RenderTexture* a = RenderTexture::GetTemporary(16, 16);
    RenderTexture* b = RenderTexture::GetTemporary(16, 16);
    // Both are in use at once, so the pool must not hand out the same target twice.
    EXPECT_NE(a, b);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(16, 16), a);
    EXPECT_NE(RenderTexture::GetTemporary(16, 8), a);
    // A released buffer comes back cleared at the next draw.
    RenderTexture* owned = RenderTexture::Create(16, 16);
    owned->Clear(Color::Red());
    // Release gives up the buffer but not the object: it stays usable, reads as clear, and gets a
    // new buffer at the next write.
    owned->Release();
    EXPECT_FALSE(owned->IsCreated());
    EXPECT_EQ(owned->DevicePixel(0, 0), Color::Clear());
    owned->WritePixel(1, 1, Color::Blue());
    EXPECT_TRUE(owned->IsCreated());
    // The red from before the release must not return along with the new buffer.
    EXPECT_EQ(owned->DevicePixel(0, 0), Color::Clear());
    EXPECT_EQ(owned->DevicePixel(1, 1), Color::Blue());
    // This target came from Create, not GetTemporary, so the pool reports it.
    RenderTexture::ReleaseTemporary(owned);
    EXPECT_TRUE(context.log().Contains(
        "RenderTexture.ReleaseTemporary: 'RenderTexture' is not a temporary in use"));
}

TEST(TextureReadbackTest, ReadPixelsCopiesFromTheActiveTarget) {
    TestContext context;
    RenderTexture* target = RenderTexture::Create(4, 4);
    target->Clear(Color::Blue());
    target->WritePixel(1, 2, Color::Red());
    RenderTexture::SetActive(target);

    Texture2D* copy = Texture2D::Create(3, 3);
    // The rectangle covers columns 1 and 2 and rows 2 and 3 of the target and lands at (1, 0) in
    // the copy. Target pixel (1, 2), the red one, therefore arrives at (1, 0), and (2, 3) arrives
    // at (2, 1).
    copy->ReadPixels(Rect{1.0f, 2.0f, 2.0f, 2.0f}, 1, 0);
    EXPECT_EQ(copy->GetPixel(1, 0), Color::Red());
    EXPECT_EQ(copy->GetPixel(2, 1), Color::Blue());
    EXPECT_EQ(copy->GetPixel(0, 0), Color::Clear());  // not written

    // A rectangle running past the target is reported and only its inside part is read.
    copy->ReadPixels(Rect{3.0f, 0.0f, 3.0f, 1.0f}, 0, 2);
    EXPECT_EQ(copy->GetPixel(0, 2), Color::Blue());
    EXPECT_EQ(copy->GetPixel(1, 2), Color::Clear());
    EXPECT_EQ(context.log().lines().back().level, engine::LogLevel::Error);

    RenderTexture::SetActive(nullptr);
    // Without an active target there is nothing to read from, and the call ends with a log line.
    copy->ReadPixels(Rect{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0);
    EXPECT_TRUE(context.log().Contains(
        "Texture2D.ReadPixels: no active render texture (the screen has no image here)"));
}

TEST(TextureReadbackTest, DroppingTheCpuCopyKeepsTheDeviceImage) {
    TestContext context;
    Texture2D* texture = Solid(2, 2, Color::Green());
    texture->SetPixel(0, 0, Color::Red());  // not applied: the device image keeps green
    // The upload comes before the drop, so the red set after Solid's own Apply still reaches the
    // device image.
    texture->Apply(false, true);
    EXPECT_FALSE(texture->isReadable());
    EXPECT_TRUE(texture->rawPixels().empty());
    EXPECT_EQ(texture->DevicePixel(0, 0), Color::Red());
    // Reading or encoding without a CPU copy gives an empty answer, a clear colour or no bytes,
    // instead of a failure.
    EXPECT_EQ(texture->GetPixel(0, 0), Color::Clear());
    EXPECT_TRUE(context.log().Contains("Texture2D.GetPixel: texture 'Texture2D' is not readable"));
    EXPECT_TRUE(texture->EncodeToPNG().empty());
}

// Every pixel differs, alpha included, so a swapped row or channel shows.
Texture2D* Distinct() {
    // Apply is left out on purpose of the tests below: EncodeToPNG works from the CPU copy, so no
    // upload is needed first.
    Texture2D* texture = Texture2D::Create(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            texture->SetPixel(x, y, Color(x / 4.0f, y / 2.0f, 0.25f, (x + y) / 6.0f));
        }
    }
    return texture;
}

TEST(PngTest, EncodeThenDecodeGivesTheSamePixels) {
    TestContext context;
    Texture2D* original = Distinct();
    const std::vector<std::uint8_t> bytes = original->EncodeToPNG();
    // The PNG signature alone takes 8 bytes.
    ASSERT_GT(bytes.size(), 8u);

    // Size and format both differ from the image's, so the checks below show that LoadImage takes
    // them from the data.
    Texture2D* decoded = Texture2D::Create(1, 1, TextureFormat::RGB24);
    ASSERT_TRUE(decoded->LoadImage(bytes));
    EXPECT_EQ(decoded->width(), 5);
    EXPECT_EQ(decoded->height(), 3);
    EXPECT_EQ(decoded->format(), TextureFormat::RGBA32);
    EXPECT_EQ(decoded->rawPixels(), original->rawPixels());
    // LoadImage uploads as well: the device image matches without a call to Apply.
    EXPECT_EQ(decoded->deviceImage(), original->rawPixels());
    // Row 0 is the bottom row in memory and in the image: pixel (4, 0) has red 1, green 0.
    EXPECT_EQ(decoded->GetPixel(4, 0), original->GetPixel(4, 0));

    Texture2D* opaque = Texture2D::Create(2, 1, TextureFormat::RGB24);
    // An RGB24 texture stores no alpha, so the 0.1 is lost and the pixel comes back as opaque red.
    opaque->SetPixel(0, 0, Color(1.0f, 0.0f, 0.0f, 0.1f));
    Texture2D* reloaded = Texture2D::Create(1, 1);
    // The second argument drops the CPU copy after loading, so the pixel is checked through the
    // device image.
    ASSERT_TRUE(reloaded->LoadImage(opaque->EncodeToPNG(), true));
    EXPECT_EQ(reloaded->format(), TextureFormat::RGB24);
    EXPECT_FALSE(reloaded->isReadable());
    EXPECT_EQ(reloaded->DevicePixel(0, 0), Color::Red());
}

// The bitwise CRC-32 that PNG uses for its chunks, starting from all ones and inverted at the end.
// Zero bytes of input give 0.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            // The subtraction turns the lowest bit into a mask: 1 gives all ones and applies the
            // polynomial, 0 gives zero and leaves only the shift.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The shifts are 24, 16, 8 and 0, most significant byte first, as PNG stores its numbers:
        // 4000 becomes 00 00 0F A0. The vector must already reach at least to at + 4.
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// Rewrites the header's size with a valid checksum, so only the size itself is wrong.
std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> bytes, std::uint32_t w,
                                          std::uint32_t h) {
    // The signature fills bytes 0 to 7, the header chunk's length 8 to 11 and its type 12 to 15.
    // Width then starts at 16, height at 20, and after five more header bytes the checksum at 29.
    // The input must have at least 33 bytes; it is taken by value, so the caller's data stays as
    // it was.
    PutBigEndian(bytes, 16, w);
    PutBigEndian(bytes, 20, h);
    // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. It must be computed after both sizes are written.
    PutBigEndian(bytes, 29, Crc32(bytes.data() + 12, 17));
    return bytes;
}

// The file grown to `size` bytes past its end, where decoders never look.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

TEST(PngTest, MalformedDataIsRefusedWithAReasonAndLeavesTheTextureAlone) {
    TestContext context;
    const std::vector<std::uint8_t> good = Distinct()->EncodeToPNG();
    std::vector<std::uint8_t> badCrc = good;
    // The closing IEND chunk takes 12 bytes and the checksum of the chunk before it 4, so this
    // byte lies in the last four data bytes of that chunk. Flipping it keeps the length intact and
    // damages only the content.
    badCrc[good.size() - 20] ^= 0xFF;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reasonPart;
    };
    // Each size case aims at one limit. A side of 100000 exceeds 16384. 4000 x 4000 is 16000000
    // pixels, inside the limit of 16777216, so the small file itself must rule it out. 16384 x
    // 16384 passes the limit on sides and unpacks to about 1 GiB; deflate can shrink by a little
    // over 1000 to 1, so a megabyte could just hold it, and the pixel count has to refuse it.
    const Case cases[] = {
        {"empty", {}, "signature"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "signature"},
        {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8), "header"},
        {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), "header"},
        {"cut in the pixel data", std::vector<std::uint8_t>(good.begin(), good.end() - 20),
         "truncated"},
        {"damaged pixel data", badCrc, "corrupt"},
        {"huge size", WithClaimedSize(good, 100000, 100000), "outside 1..16384"},
        {"size the data cannot hold", WithClaimedSize(good, 4000, 4000), "more than its data"},
        {"a megabyte claiming 16384 x 16384", Padded(WithClaimedSize(good, 16384, 16384), 1 << 20),
         "268435456 pixels, more than the 16777216 an image may have"},
        {"zero width", WithClaimedSize(good, 0, 3), "header"},
    };
    // A small image with one known pixel, shared by all cases, so a refusal that touched the
    // texture would show.
    Texture2D* texture = Texture2D::Create(2, 2);
    texture->SetPixel(1, 1, Color::Red());
    texture->Apply();
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(texture->LoadImage(c.bytes, false, &reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.name << ": " << reason;
        // The caller's reason and the log must carry the same text, the log with the method's name
        // in front.
        EXPECT_TRUE(context.log().Contains("Texture2D.LoadImage: " + reason)) << c.name;
        EXPECT_EQ(texture->width(), 2);
        EXPECT_EQ(texture->GetPixel(1, 1), Color::Red());
    }
}

}  // namespace
