#include "engine/render/Texture2D.h"
#include "support/GlRenderFixture.h"

#include <vector>

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::PrimitiveType;
using engine::Vec3;
using engine::gl::FrameImage;
using testing_support::Expected;
using testing_support::Rgb;

namespace {

using GlTransparencyTest = testing_support::GlRenderTest;

// A 1 × 1 texture of one colour.
engine::Texture2D* Solid(const Color& color) {
    engine::Texture2D* texture = engine::Texture2D::Create(1, 1);
    texture->SetPixel(0, 0, color);
    texture->Apply();
    return texture;
}

// Either scene order of the objects a case creates; the picture must not depend on it.
class GlSceneOrderTest : public testing_support::GlRenderTest,
                         public ::testing::WithParamInterface<bool> {};

TEST_P(GlSceneOrderTest, HalfTransparentQuadBlendsOverTheOpaqueOneBehindIt) {
    const bool transparentFirst = GetParam();
    const auto addRed = [&] {
        Primitive(PrimitiveType::Quad, Vec3(0.0f, 0.0f, 3.0f), Color(1.0f, 0.0f, 0.0f, 0.5f),
                  "Unlit/Color");
    };
    // Created first, the red quad would be covered by a blue one drawn in scene order.
    if (transparentFirst) {
        addRed();
    }
    Primitive(PrimitiveType::Quad, Vec3(0.0f, 0.0f, 4.0f), Color(0.0f, 0.0f, 1.0f), "Unlit/Color")
        ->transform()
        ->SetLocalScale(Vec3(3.0f));
    if (!transparentFirst) {
        addRed();
    }
    camera_->backgroundColor = Color::Black();
    world_.Step();

    const FrameImage image = Draw();
    const Vec3 centre = camera_->WorldToScreenPoint(Vec3(0.0f, 0.0f, 3.0f));
    ExpectColor(Pixel(image, centre), Rgb{128, 0, 128});
    // Over an opaque surface the result stays opaque.
    EXPECT_EQ(Alpha(image, centre), 255);
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
}

TEST_P(GlSceneOrderTest, TransparentQuadsDrawFromTheFarthestToTheNearest) {
    const bool nearFirst = GetParam();
    const auto add = [&](float z, const Color& color) {
        Primitive(PrimitiveType::Quad, Vec3(0.0f, 0.0f, z), color, "Unlit/Color");
    };
    const Color nearGreen(0.0f, 1.0f, 0.0f, 0.5f);
    const Color farRed(1.0f, 0.0f, 0.0f, 0.5f);
    if (nearFirst) {
        add(3.0f, nearGreen);
        add(5.0f, farRed);
    } else {
        add(5.0f, farRed);
        add(3.0f, nearGreen);
    }
    world_.Step();

    // Red over the blue background, then green over that; the other way round would give
    // (128, 64, 64).
    const FrameImage image = Draw();
    ExpectColor(PixelAt(image, Vec3(0.0f, 0.0f, 3.0f)), Rgb{64, 128, 64});
}

INSTANTIATE_TEST_SUITE_P(Orders, GlSceneOrderTest, ::testing::Bool());

TEST_F(GlTransparencyTest, TransparentDrawsOfOneMeshAndMaterialInARowShareOneCall) {
    engine::Mesh* quad = engine::primitives::CreateQuad();
    Material* glass = Material::Create(engine::Shader::Find("Unlit/Color"));
    glass->SetColor(Color(1.0f, 1.0f, 1.0f, 0.25f));
    Material* tinted = Material::CreateCopy(*glass);
    for (int i = 0; i < 6; ++i) {
        Shape(quad, glass, Vec3(-2.0f + 0.8f * static_cast<float>(i), 0.0f, 10.0f + i));
    }
    // Nearer than every glass quad, so it comes last in the order and cannot merge with them.
    Shape(quad, tinted, Vec3(0.0f, 1.5f, 4.0f));
    world_.Step();

    Draw();
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
    EXPECT_EQ(renderer_->stats().objects, 7);
}

struct ShaderCase {
    const char* name;
    const char* shader;
    Color color;      // the main colour (or _BaseColor for the mask shader)
    Color texel;      // of the main texture
    Color maskTexel;  // of _Mask, for the mask shader
    Rgb expected;     // over the blue background, lit by 0.2 ambient and a 0.5 light
};

class GlShaderKindTest : public testing_support::GlRenderTest,
                         public ::testing::WithParamInterface<ShaderCase> {};

TEST_P(GlShaderKindTest, QuadShowsWhatItsShaderMakesOfColourTextureAndLight) {
    const ShaderCase& c = GetParam();
    GameObject* quad = Primitive(PrimitiveType::Quad, Vec3(0.0f, 0.0f, 3.0f), c.color, c.shader);
    Material* material = quad->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    material->SetMainTexture(Solid(c.texel));
    material->SetColor("_BaseColor", c.color);
    material->SetTexture("_Mask", Solid(c.maskTexel));
    world_.Step();

    const FrameImage image = Draw();
    ExpectColor(PixelAt(image, Vec3(0.0f, 0.0f, 3.0f)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shaders, GlShaderKindTest,
    ::testing::Values(
        ShaderCase{"StandardIsLitTextureTimesColour", "Standard", Color(1.0f, 0.5f, 1.0f),
                   Color(0.5f, 1.0f, 1.0f), Color::White(), Expected(Color(0.35f, 0.35f, 0.7f))},
        ShaderCase{"StandardWithAlphaBlends", "Standard", Color(1.0f, 1.0f, 1.0f, 0.5f),
                   Color(1.0f, 0.0f, 0.0f), Color::White(), Expected(Color(0.35f, 0.0f, 0.5f))},
        ShaderCase{"UnlitColorIgnoresTextureAndLight", "Unlit/Color", Color(0.2f, 0.6f, 0.4f),
                   Color(1.0f, 0.0f, 0.0f), Color::White(), Expected(Color(0.2f, 0.6f, 0.4f))},
        ShaderCase{"UnlitTextureIgnoresColourAndLight", "Unlit/Texture", Color(0.1f, 0.1f, 0.1f),
                   Color(0.9f, 0.6f, 0.3f), Color::White(), Expected(Color(0.9f, 0.6f, 0.3f))},
        ShaderCase{"AlphaBlendedBlendsByTheTexturesAlpha", "Mobile/Particles/Alpha Blended",
                   Color::White(), Color(1.0f, 1.0f, 0.0f, 0.25f), Color::White(),
                   Expected(Color(0.25f, 0.25f, 0.75f))},
        ShaderCase{"AlphaMaskTakesItsAlphaFromTheMaskAndBaseColour", "Custom/AlphaMaskShader",
                   Color(1.0f, 0.5f, 1.0f, 0.5f), Color(1.0f, 1.0f, 0.0f, 0.0f),
                   Color(0.0f, 0.0f, 0.0f, 1.0f), Expected(Color(0.5f, 0.25f, 0.5f))}),
    [](const ::testing::TestParamInfo<ShaderCase>& info) { return info.param.name; });

}  // namespace
