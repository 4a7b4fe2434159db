/*
 * Checks blob shadows by the pixels they darken on a flat unlit ground. The fixture sets up the
 * ground and a slanted camera, and the tests place shadows on it, step the world and draw. One
 * test compares the fade from centre to rim with a formula worked out per pixel; the other checks
 * that the visible shadows share one draw call and that switched-off or masked-out ones leave no
 * trace.
 */
#include "engine/render/BlobShadow.h"
#include "support/GlRenderFixture.h"

#include <cmath>

using engine::BlobShadow;
using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::gl::FrameImage;
using testing_support::Expected;

namespace {

// Unlit grey ground seen from above at a slant, so shading comes from the shadows alone.
class GlBlobShadowTest : public testing_support::GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        // A skip or fatal failure in the base `SetUp` only returns from that function, so it has
        // to be checked here before the scene is built on what the base prepares.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        GameObject* ground =
            Primitive(engine::PrimitiveType::Plane, Vec3(0.0f, 0.0f, 8.0f), kGround, "Unlit/Color");
        ground->transform()->SetLocalScale(Vec3(3.0f, 1.0f, 3.0f));
        camera_->transform()->SetPosition(Vec3(0.0f, 4.0f, 0.0f));
        camera_->transform()->LookAt(Vec3(0.0f, 0.0f, 8.0f));
    }

    // The shadow sits on an object of its own, which callers reach through `gameObject()` to
    // deactivate it or change its layer.
    static BlobShadow* Shadow(const Vec3& position, float radius, float opacity) {
        GameObject* owner = GameObject::Create("Owner");
        owner->transform()->SetPosition(position);
        auto* shadow = owner->AddComponent<BlobShadow>();
        shadow->radius = radius;
        shadow->opacity = opacity;
        return shadow;
    }

    static constexpr Color kGround{0.8f, 0.8f, 0.8f};
};

TEST_F(GlBlobShadowTest, DarkensTheGroundByItsOpacityAtTheCentreFadingToNothingAtItsRadius) {
    const Vec3 centre(0.0f, 0.0f, 8.0f);
    constexpr float kRadius = 1.5f;
    constexpr float kOpacity = 0.5f;
    Shadow(centre, kRadius, kOpacity);
    world_.Step();

    const FrameImage image = Draw();
    // Along a screen row through the centre and beyond the rim: each pixel shows the ground
    // darkened by the disc where the pixel's ray meets it.
    const Vec3 middle = camera_->WorldToScreenPoint(centre);
    for (int dx = 0; dx < 40; dx += 3) {
        const Vec3 pixel(std::floor(middle.x) + static_cast<float>(dx), std::floor(middle.y), 0.0f);
        const engine::Ray ray = camera_->ScreenPointToRay(pixel + Vec3(0.5f, 0.5f, 0.0f));
        // Distance along the ray to the height y = 0.01, where the disc is expected, just above
        // the ground. The ray starts higher and points down, so both parts of the division are
        // negative and the result is positive.
        const Vec3 hit = ray.GetPoint((0.01f - ray.origin.y) / ray.direction.y);
        const float r = glm::length(Vec2(hit.x - centre.x, hit.z - centre.z)) / kRadius;
        // A smooth step turned round: 1 at the centre, 0 from the rim outwards. At r = 0.5 it is 1
        // - 0.25 * 2 = 0.5, so with opacity 0.5 the ground keeps 0.75 of its 0.8, which is 0.6.
        const float fade = r >= 1.0f ? 0.0f : 1.0f - r * r * (3.0f - 2.0f * r);
        SCOPED_TRACE(r);
        ExpectColor(Pixel(image, pixel), Expected(kGround * (1.0f - kOpacity * fade)), 3);
    }
    // All three points lie outside the radius of 1.5. The diagonal one is about 1.56 away but only
    // 1.1 along each axis, so a square shadow would be caught there.
    for (const Vec3& beyond :
         {Vec3(0.0f, 0.0f, 1.6f), Vec3(0.0f, 0.0f, -1.6f), Vec3(-1.1f, 0.0f, -1.1f)}) {
        ExpectColor(PixelAt(image, centre + beyond), Expected(kGround));
    }
}

TEST_F(GlBlobShadowTest, EveryShadowTheCameraSeesIsInOneCallAndNoOthersAreDrawn) {
    const std::array<Vec3, 3> drawn{Vec3(-2.0f, 0.0f, 8.0f), Vec3(0.0f, 0.0f, 8.0f),
                                    Vec3(2.0f, 0.0f, 8.0f)};
    for (const Vec3& position : drawn) {
        Shadow(position, 0.8f, 0.6f);
    }
    // These three stand 2 units behind the drawn ones, beyond the reach of their 0.8 radius, so a
    // dark pixel here can only come from a shadow that should be absent.
    const Vec3 disabled(-2.0f, 0.0f, 10.0f);
    Shadow(disabled, 0.5f, 0.6f)->SetEnabled(false);
    const Vec3 inactive(0.0f, 0.0f, 10.0f);
    Shadow(inactive, 0.5f, 0.6f)->gameObject()->SetActive(false);
    const Vec3 unseenLayer(2.0f, 0.0f, 10.0f);
    Shadow(unseenLayer, 0.5f, 0.6f)->gameObject()->SetLayer(5);
    camera_->cullingMask = ~(1 << 5);
    world_.Step();

    const FrameImage image = Draw();
    EXPECT_EQ(renderer_->stats().drawCalls, 2);  // the ground and the shadows
    const int ground = Expected(kGround)[0];
    for (const Vec3& position : drawn) {
        // At the centre an opacity of 0.6 leaves the ground 40 % of its colour, a drop well beyond
        // 80 steps.
        EXPECT_LT(PixelAt(image, position)[0], ground - 80);
    }
    for (const Vec3& position : {disabled, inactive, unseenLayer}) {
        ExpectColor(PixelAt(image, position), Expected(kGround));
    }
}

}  // namespace
