#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderer.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

using engine::Camera;
using engine::Color;
using engine::GameObject;
using engine::Light;
using engine::Material;
using engine::Screen;
using engine::Vec2;
using engine::Vec3;
using engine::gl::FrameImage;
using engine::gl::GlContext;
using engine::gl::GlRenderer;

namespace {

using Rgb = std::array<int, 3>;

Rgb Expected(const Color& color) {
    return {engine::ToByte(color.r), engine::ToByte(color.g), engine::ToByte(color.b)};
}

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless, and identical with a display, so the test sees one driver everywhere.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        context_ = GlContext::Create(error);
        if (!context_) {
            // CI machines install the software renderer, so there a missing context is a fault.
            if (std::getenv("CI")) {
                FAIL() << "no OpenGL context: " << error;
            }
            GTEST_SKIP() << "no OpenGL context: " << error;
        }
        renderer_ = GlRenderer::Create(*context_, error);
        ASSERT_TRUE(renderer_) << error;
        renderer_->ambientLight = Color(0.2f, 0.2f, 0.2f);
        Screen::SetResolution(160, 100);

        GameObject* cameraObject = GameObject::Create("Camera");
        cameraObject->SetTag(Camera::kMainCameraTag);
        camera_ = cameraObject->AddComponent<Camera>();
        camera_->backgroundColor = Color(0.0f, 0.0f, 1.0f, 1.0f);

        // Shines along +z, the camera's view direction, so faces toward the camera are lit fully.
        light_ = GameObject::Create("Sun")->AddComponent<Light>();
        light_->intensity = 0.5f;
    }
    void TearDown() override { Screen::Reset(); }

    GameObject* Box(const Vec3& position, const Color& color) {
        GameObject* box = engine::CreatePrimitive(engine::PrimitiveType::Cube);
        box->transform()->SetPosition(position);
        box->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetColor(color);
        return box;
    }

    FrameImage Draw() {
        FrameImage image;
        std::string error;
        EXPECT_TRUE(renderer_->Render(*Camera::main(), image, error)) << error;
        EXPECT_EQ(image.width, 160);
        EXPECT_EQ(image.height, 100);
        return image;
    }

    static Rgb Pixel(const FrameImage& image, const Vec3& screenPoint) {
        const int x = static_cast<int>(screenPoint.x);
        const int y = static_cast<int>(screenPoint.y);
        const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }

    static void ExpectColor(const Rgb& actual, const Rgb& expected) {
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(actual[channel], expected[channel], 2) << "channel " << channel;
        }
    }

    testing_support::TestContext world_;
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<GlRenderer> renderer_;
    Camera* camera_ = nullptr;
    Light* light_ = nullptr;
};

TEST_F(GlRendererTest, LitBoxAppearsWhereTheCameraProjectsItAndFollowsTheCamera) {
    const Vec3 centre(1.0f, 0.5f, 6.0f);
    const Color albedo(0.6f, 0.4f, 0.2f);
    Box(centre, albedo);
    const Rgb lit = Expected(albedo * 0.7f);
    const Rgb clear = Expected(camera_->backgroundColor);
    world_.Step();

    const Vec3 before = camera_->WorldToScreenPoint(centre);
    FrameImage image = Draw();
    ExpectColor(Pixel(image, before), lit);
    ExpectColor(Pixel(image, Vec3(2.0f, 97.0f, 0.0f)), clear);

    camera_->transform()->SetPosition(Vec3(-2.0f, 0.0f, 0.0f));
    world_.Step();
    const Vec3 after = camera_->WorldToScreenPoint(centre);
    ASSERT_GT(after.x - before.x, 20.0f);
    image = Draw();
    ExpectColor(Pixel(image, after), lit);
    ExpectColor(Pixel(image, before), clear);
}

TEST_F(GlRendererTest, NearerBoxHidesTheFartherOneAndFacesAwayFromTheLightGetAmbientOnly) {
    const Color red(0.8f, 0.1f, 0.1f);
    const Color green(0.1f, 0.8f, 0.1f);
    // The far box is drawn last: without the depth test it would cover the near one.
    Box(Vec3(0.0f, 0.0f, 4.0f), green);
    Box(Vec3(0.0f, 0.0f, 8.0f), red);
    light_->transform()->SetEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
    world_.Step();

    const FrameImage image = Draw();
    ExpectColor(Pixel(image, camera_->WorldToScreenPoint(Vec3(0.0f, 0.0f, 4.0f))),
                Expected(green * 0.2f));
}

TEST_F(GlRendererTest, MainTextureIsSampledWithItsOffset) {
    engine::Texture2D* texture =
        engine::Texture2D::Create(2, 1, engine::TextureFormat::RGBA32, false);
    texture->SetPixel(0, 0, Color(1.0f, 0.0f, 0.0f));
    texture->SetPixel(1, 0, Color(0.0f, 1.0f, 0.0f));
    texture->Apply();
    texture->SetFilterMode(engine::FilterMode::Point);
    GameObject* quad = engine::CreatePrimitive(engine::PrimitiveType::Quad);
    quad->transform()->SetPosition(Vec3(0.0f, 0.0f, 3.0f));
    Material* material = quad->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    material->SetMainTexture(texture);
    light_->intensity = 0.0f;
    renderer_->ambientLight = Color::White();
    world_.Step();

    const Vec3 left = camera_->WorldToScreenPoint(Vec3(-0.25f, 0.0f, 3.0f));
    const Vec3 right = camera_->WorldToScreenPoint(Vec3(0.25f, 0.0f, 3.0f));
    FrameImage image = Draw();
    const Rgb leftBefore = Pixel(image, left);
    const Rgb rightBefore = Pixel(image, right);
    ASSERT_NE(leftBefore, rightBefore);
    for (const Rgb& texel : {leftBefore, rightBefore}) {
        EXPECT_TRUE(texel == (Rgb{255, 0, 0}) || texel == (Rgb{0, 255, 0}))
            << texel[0] << " " << texel[1] << " " << texel[2];
    }

    material->SetMainTextureOffset(Vec2(0.5f, 0.0f));
    image = Draw();
    EXPECT_EQ(Pixel(image, left), rightBefore);
    EXPECT_EQ(Pixel(image, right), leftBefore);
}

TEST(GlContextTest, UnusableVideoDriverGivesTheReasonInsteadOfAContext) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    const std::unique_ptr<GlContext> context = GlContext::Create(error);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(context, nullptr);
    EXPECT_NE(error.find("no-such-driver"), std::string::npos) << error;
}

}  // namespace
