/*
 * Checks how a particle system reaches the screen: as round sprites, sorted by depth against solid
 * surfaces, in one draw call per system. A helper builds a system holding one motionless particle,
 * so a test knows which pixel to read. After placing objects, a test steps the world, draws a
 * frame, then compares pixels at projected points and the renderer's counters. A parameterized
 * suite reuses this flow for the ways a system can be kept out of the picture.
 */
#include "engine/particles/ParticleSystem.h"
#include "support/GlRenderFixture.h"

#include <functional>

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Vec3;
using engine::gl::FrameImage;
using testing_support::Expected;

namespace {

using GlParticleTest = testing_support::GlRenderTest;

constexpr Color kYellow{1.0f, 1.0f, 0.0f};

// A system that does not emit by itself, with one still yellow particle, 1 wide, at `position`.
ParticleSystem* OneParticleAt(const Vec3& position) {
    GameObject* owner = GameObject::Create("Sparks");
    owner->transform()->SetPosition(position);
    auto* system = owner->AddComponent<ParticleSystem>();
    // Stopped first, so the particle count stays at what Emit adds; with speed 0 and a lifetime of
    // 10 the particle is still at its birthplace when the frame is drawn.
    system->Stop();
    system->startSpeed = 0.0f;
    system->startSize = 1.0f;
    system->startLifetime = 10.0f;
    system->startColor = kYellow.ToVec4();
    system->Emit(1);
    return system;
}

TEST_F(GlParticleTest, ParticlesShowAsRoundSpritesFacingTheCameraInOneCallPerSystem) {
    const Vec3 first(-1.0f, 0.0f, 5.0f);
    ParticleSystem* system = OneParticleAt(first);
    const Vec3 second(1.0f, 0.5f, 5.0f);
    // Moving the system between emissions must leave the first particle where it was born, so one
    // system shows sprites in two places.
    system->transform()->SetPosition(second);
    system->Emit(1);
    const Vec3 other(0.0f, -1.0f, 6.0f);
    OneParticleAt(other);
    // Turned away, the owner does not turn its sprites.
    system->transform()->SetEulerAngles(Vec3(0.0f, 70.0f, 0.0f));
    world_.Step();

    const FrameImage image = Draw();
    // With a width of 1 the sprite's radius is 0.5; the corner point read below is about 0.64 from
    // the centre, inside the square yet outside the circle.
    for (const Vec3& position : {first, second, other}) {
        ExpectColor(PixelAt(image, position), Expected(kYellow));
        // The corners of a sprite's square are outside its round shape.
        ExpectColor(PixelAt(image, position + Vec3(0.45f, 0.45f, 0.0f)),
                    Expected(camera_->backgroundColor));
    }
    // Two systems give two calls and two objects; three particles at two triangles apiece give 6.
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
    EXPECT_EQ(renderer_->stats().objects, 2);
    EXPECT_EQ(renderer_->stats().triangles, 6);
}

TEST_F(GlParticleTest, OpaqueSurfacesInFrontHideParticlesAndThoseBehindAreCovered) {
    OneParticleAt(Vec3(-1.0f, 0.0f, 5.0f));
    OneParticleAt(Vec3(1.0f, 0.0f, 5.0f));
    const Color red(0.8f, 0.1f, 0.1f);
    // From the camera at the origin, the ray through the particle at (-1, 0, 5) crosses this
    // quad's plane at x = -0.8, within its span of -1.5 to -0.5.
    Primitive(engine::PrimitiveType::Quad, Vec3(-1.0f, 0.0f, 4.0f), red, "Unlit/Color");
    Primitive(engine::PrimitiveType::Quad, Vec3(1.0f, 0.0f, 6.0f), red, "Unlit/Color");
    world_.Step();

    const FrameImage image = Draw();
    ExpectColor(PixelAt(image, Vec3(-1.0f, 0.0f, 5.0f)), Expected(red));
    ExpectColor(PixelAt(image, Vec3(1.0f, 0.0f, 5.0f)), Expected(kYellow));
}

struct HiddenCase {
    const char* name;
    // Runs after the particle is emitted and before the world steps; it may change the system, its
    // object or the camera.
    std::function<void(ParticleSystem&, engine::Camera&)> hide;
};

class GlHiddenParticlesTest : public testing_support::GlRenderTest,
                              public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(GlHiddenParticlesTest, SystemIsNotDrawn) {
    const Vec3 position(0.0f, 0.0f, 5.0f);
    ParticleSystem* system = OneParticleAt(position);
    GetParam().hide(*system, *camera_);
    world_.Step();

    const FrameImage image = Draw();
    // Counted as well as seen, because a call that draws nothing visible would leave the pixel
    // unchanged.
    EXPECT_EQ(renderer_->stats().drawCalls, 0);
    ExpectColor(PixelAt(image, position), Expected(camera_->backgroundColor));
}

INSTANTIATE_TEST_SUITE_P(
    Hidden, GlHiddenParticlesTest,
    ::testing::Values(
        HiddenCase{"Disabled", [](ParticleSystem& s, engine::Camera&) { s.SetEnabled(false); }},
        HiddenCase{"OnAnInactiveObject",
                   [](ParticleSystem& s, engine::Camera&) { s.gameObject()->SetActive(false); }},
        HiddenCase{"OnALayerTheCameraSkips",
                   [](ParticleSystem& s, engine::Camera& camera) {
                       s.gameObject()->SetLayer(4);
                       camera.cullingMask = ~(1 << 4);
                   }},
        HiddenCase{"Cleared", [](ParticleSystem& s, engine::Camera&) { s.Clear(); }},
        HiddenCase{"OutsideTheView",
                   [](ParticleSystem& s, engine::Camera& camera) {
                       camera.transform()->SetEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
                       (void)s;
                   }}),
    [](const ::testing::TestParamInfo<HiddenCase>& info) { return info.param.name; });

}  // namespace
