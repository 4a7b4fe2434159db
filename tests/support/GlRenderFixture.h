#pragma once

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlFrameTarget.h"
#include "engine/render/gl/GlRenderer.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

namespace testing_support {

using Rgb = std::array<int, 3>;

inline Rgb Expected(const engine::Color& color) {
    return {engine::ToByte(color.r), engine::ToByte(color.g), engine::ToByte(color.b)};
}

// How many pixels of two frames of one size differ by more than 8 in some colour channel.
inline int DifferingPixels(const engine::gl::FrameImage& a, const engine::gl::FrameImage& b) {
    int differing = 0;
    for (std::size_t at = 0; at < a.rgba.size(); at += 4) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            if (std::abs(a.rgba[at + channel] - b.rgba[at + channel]) > 8) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

// A 160 × 100 screen drawn offscreen by a GL renderer: a main camera at the origin looking along
// +z at a blue background, a directional light of intensity 0.5 shining the same way and an
// ambient light of 0.2.
class GlRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless, and identical with a display, so the test sees one driver everywhere.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        context_ = engine::gl::GlContext::Create(error);
        if (!context_) {
            // CI machines install the software renderer, so there a missing context is a fault.
            if (std::getenv("CI")) {
                FAIL() << "no OpenGL context: " << error;
            }
            GTEST_SKIP() << "no OpenGL context: " << error;
        }
        renderer_ = engine::gl::GlRenderer::Create(*context_, error);
        ASSERT_TRUE(renderer_) << error;
        renderer_->ambientLight = engine::Color(0.2f, 0.2f, 0.2f);
        engine::Screen::SetResolution(160, 100);

        engine::GameObject* cameraObject = engine::GameObject::Create("Camera");
        cameraObject->SetTag(engine::Camera::kMainCameraTag);
        camera_ = cameraObject->AddComponent<engine::Camera>();
        camera_->backgroundColor = engine::Color(0.0f, 0.0f, 1.0f, 1.0f);

        // Shines along +z, the camera's view direction, so faces toward the camera are lit fully.
        light_ = engine::GameObject::Create("Sun")->AddComponent<engine::Light>();
        light_->intensity = 0.5f;
    }
    void TearDown() override { engine::Screen::Reset(); }

    // A primitive at `position` with a new material of `shader` (Standard when none) in `color`.
    engine::GameObject* Primitive(engine::PrimitiveType type, const engine::Vec3& position,
                                  const engine::Color& color, const char* shader = "Standard") {
        engine::GameObject* object = engine::CreatePrimitive(type);
        object->transform()->SetPosition(position);
        engine::Material* material = object->GetComponent<engine::MeshRenderer>()->sharedMaterial();
        material->SetShader(engine::Shader::Find(shader));
        material->SetColor(color);
        return object;
    }
    engine::GameObject* Box(const engine::Vec3& position, const engine::Color& color) {
        return Primitive(engine::PrimitiveType::Cube, position, color);
    }

    // An object drawing `mesh` with `material`.
    static engine::GameObject* Shape(engine::Mesh* mesh, engine::Material* material,
                                     const engine::Vec3& position) {
        engine::GameObject* object = engine::GameObject::Create("Shape");
        object->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        object->transform()->SetPosition(position);
        return object;
    }

    engine::gl::FrameImage Draw() {
        engine::gl::FrameImage image;
        std::string error;
        EXPECT_TRUE(renderer_->Render(*engine::Camera::main(), image, error)) << error;
        EXPECT_EQ(image.width, 160);
        EXPECT_EQ(image.height, 100);
        return image;
    }

    static Rgb Pixel(const engine::gl::FrameImage& image, const engine::Vec3& screenPoint) {
        const int x = static_cast<int>(screenPoint.x);
        const int y = static_cast<int>(screenPoint.y);
        const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    }
    static int Alpha(const engine::gl::FrameImage& image, const engine::Vec3& screenPoint) {
        const int x = static_cast<int>(screenPoint.x);
        const int y = static_cast<int>(screenPoint.y);
        return image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
    }
    Rgb PixelAt(const engine::gl::FrameImage& image, const engine::Vec3& world) const {
        return Pixel(image, camera_->WorldToScreenPoint(world));
    }

    static void ExpectColor(const Rgb& actual, const Rgb& expected, int tolerance = 2) {
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(actual[channel], expected[channel], tolerance) << "channel " << channel;
        }
    }

    TestContext world_;
    std::unique_ptr<engine::gl::GlContext> context_;
    std::unique_ptr<engine::gl::GlRenderer> renderer_;
    engine::Camera* camera_ = nullptr;
    engine::Light* light_ = nullptr;
};

}  // namespace testing_support
