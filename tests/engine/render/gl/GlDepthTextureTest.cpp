#include "support/GlRenderFixture.h"

#include <string>

using engine::Color;
using engine::DepthTextureMode;
using engine::PrimitiveType;
using engine::Vec3;
using engine::gl::DepthImage;
using engine::gl::FrameImage;

namespace {

using GlDepthTextureTest = testing_support::GlRenderTest;

float DepthAt(const DepthImage& image, const Vec3& screenPoint) {
    const int x = static_cast<int>(screenPoint.x);
    const int y = static_cast<int>(screenPoint.y);
    return image.depth[static_cast<std::size_t>(y) * image.width + x];
}

// Window depth of a point `z` in front of a camera with these clip planes.
float WindowDepth(float z, float nearPlane, float farPlane) {
    const float ndc = (farPlane + nearPlane) / (farPlane - nearPlane) -
                      2.0f * farPlane * nearPlane / ((farPlane - nearPlane) * z);
    return ndc * 0.5f + 0.5f;
}

TEST_F(GlDepthTextureTest, ACameraAskingForDepthDrawsItsOpaqueSurfacesIntoADepthTexture) {
    Box(Vec3(-1.5f, 0.0f, 5.0f), Color(1.0f, 0.0f, 0.0f));
    Box(Vec3(1.5f, 0.0f, 12.0f), Color(0.0f, 1.0f, 0.0f));
    // Half transparent, in front of the far box: seen in colour, absent from depth.
    Primitive(PrimitiveType::Quad, Vec3(1.5f, 0.0f, 8.0f), Color(1.0f, 1.0f, 1.0f, 0.5f),
              "Unlit/Color");
    world_.Step();
    DepthImage depth;
    std::string error;

    const FrameImage withoutDepth = Draw();
    EXPECT_FALSE(renderer_->ReadDepthTexture(*camera_, depth, error));
    EXPECT_FALSE(error.empty());

    camera_->depthTextureMode = DepthTextureMode::Depth;
    const FrameImage withDepth = Draw();
    EXPECT_EQ(withDepth.rgba, withoutDepth.rgba) << "the depth pass leaves the picture alone";
    ASSERT_TRUE(renderer_->ReadDepthTexture(*camera_, depth, error)) << error;
    ASSERT_EQ(depth.width, 160);
    ASSERT_EQ(depth.height, 100);
    const float nearFace = DepthAt(depth, camera_->WorldToScreenPoint(Vec3(-1.5f, 0.0f, 4.5f)));
    const float farFace = DepthAt(depth, camera_->WorldToScreenPoint(Vec3(1.5f, 0.0f, 11.5f)));
    EXPECT_LT(nearFace, farFace);
    EXPECT_NEAR(nearFace, WindowDepth(4.5f, camera_->nearClipPlane, camera_->farClipPlane), 1e-4f);
    EXPECT_NEAR(farFace, WindowDepth(11.5f, camera_->nearClipPlane, camera_->farClipPlane), 1e-4f);
    EXPECT_EQ(DepthAt(depth, Vec3(2.0f, 98.0f, 0.0f)), 1.0f) << "nothing drawn: the far plane";

    // The texture has the size of the camera's view on the screen.
    camera_->rect = {0.5f, 0.0f, 0.5f, 1.0f};
    Draw();
    ASSERT_TRUE(renderer_->ReadDepthTexture(*camera_, depth, error)) << error;
    EXPECT_EQ(depth.width, 80);
    EXPECT_EQ(depth.height, 100);

    // A camera that stops asking gives its texture back at its next frame.
    camera_->depthTextureMode = DepthTextureMode::DepthNormals;
    Draw();
    EXPECT_FALSE(renderer_->ReadDepthTexture(*camera_, depth, error));
}

}  // namespace
