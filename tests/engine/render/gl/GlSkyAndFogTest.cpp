/*
 * Checks the gradient sky and the linear fog, and how they meet: under a sky the fog takes the
 * horizon colour, otherwise the background colour. The fixture sets the two sky colours but leaves
 * switching sky and fog on to the tests. Expected fog colours are blends of the surface and fog
 * colours by distance, and samples are read at fixed pixels of the screen or at projected world
 * points.
 */
#include "engine/particles/ParticleSystem.h"
#include "engine/render/BlobShadow.h"
#include "support/GlRenderFixture.h"

using engine::Camera;
using engine::Color;
using engine::GameObject;
using engine::Vec3;
using engine::gl::FrameImage;
using testing_support::Expected;
using testing_support::Rgb;

namespace {

// Red falls from 1 at the horizon to 0 at the top, which lets the gradient be followed by that
// channel alone.
constexpr Color kTop{0.0f, 0.1f, 0.9f};
constexpr Color kHorizon{1.0f, 0.9f, 0.8f};

class GlSkyAndFogTest : public testing_support::GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        camera_->skyTopColor = kTop;
        camera_->skyHorizonColor = kHorizon;
    }

    // An unlit quad of `color` facing the camera, centred on its axis `distance` ahead.
    GameObject* Wall(float distance, const Color& color) {
        GameObject* wall = Primitive(engine::PrimitiveType::Quad, Vec3(0.0f, 0.0f, distance), color,
                                     "Unlit/Color");
        // Scaled by its distance, the wall fills the same part of the view near or far, so the
        // middle pixel hits it in each case.
        wall->transform()->SetLocalScale(Vec3(distance));
        return wall;
    }

    static Rgb Mix(const Color& from, const Color& to, float amount) {
        return Expected(Color::Lerp(from, to, amount));
    }
};

TEST_F(GlSkyAndFogTest, TheSkyFadesFromTheHorizonColourUpToTheTopColour) {
    camera_->clearFlags = Camera::ClearFlags::Skybox;
    world_.Step();
    FrameImage image = Draw();
    // Level, the horizon runs between the middle rows; below it the sky keeps the horizon colour.
    for (const int y : {49, 30, 2}) {
        ExpectColor(Pixel(image, Vec3(80.0f, static_cast<float>(y), 0.0f)), Expected(kHorizon));
    }
    // Above it the colour moves toward the top colour row by row, never past it.
    int previousRed = 255;
    // Rows count upward from the bottom. The horizon's red is 255, so the first row read, 52, must
    // already be darker, and each of the 12 rows darker than the one before.
    for (int y = 52; y < 100; y += 4) {
        const Rgb sky = Pixel(image, Vec3(80.0f, static_cast<float>(y), 0.0f));
        EXPECT_LT(sky[0], previousRed) << y;
        EXPECT_GT(sky[0], Expected(kTop)[0]) << y;
        previousRed = sky[0];
    }
    // Straight up, the top colour.
    camera_->transform()->SetEulerAngles(Vec3(-90.0f, 0.0f, 0.0f));
    image = Draw();
    ExpectColor(Pixel(image, Vec3(80.0f, 50.0f, 0.0f)), Expected(kTop));
}

TEST_F(GlSkyAndFogTest, TheSkyStaysBehindSurfacesInOneCallOfItsOwn) {
    const Color albedo(0.6f, 0.4f, 0.2f);
    Box(Vec3(0.0f, 0.0f, 6.0f), albedo);
    world_.Step();
    Draw();
    EXPECT_EQ(renderer_->stats().drawCalls, 1) << "a solid background draws no sky";

    camera_->clearFlags = Camera::ClearFlags::Skybox;
    const FrameImage image = Draw();
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
    ExpectColor(PixelAt(image, Vec3(0.0f, 0.0f, 6.0f)), Expected(albedo * 0.7f));
    // Row 40 is below the middle, where the sky is a flat horizon colour, and column 2 is well to
    // the left of the box.
    ExpectColor(Pixel(image, Vec3(2.0f, 40.0f, 0.0f)), Expected(kHorizon));
}

TEST_F(GlSkyAndFogTest, FogFadesSurfacesLinearlyTowardTheFogColour) {
    const Color wall(0.9f, 0.1f, 0.3f);
    struct Case {
        const char* name;
        bool fog;
        Camera::ClearFlags clear;
        float distance;
        float amount;  // of the fog colour
    };
    const Case cases[] = {
        {"before the start", true, Camera::ClearFlags::SolidColor, 8.0f, 0.0f},
        {"a quarter of the way", true, Camera::ClearFlags::SolidColor, 20.0f, 0.25f},
        {"halfway", true, Camera::ClearFlags::SolidColor, 30.0f, 0.5f},
        {"halfway under a sky", true, Camera::ClearFlags::Skybox, 30.0f, 0.5f},
        {"past the end", true, Camera::ClearFlags::Skybox, 60.0f, 1.0f},
        {"fog off", false, Camera::ClearFlags::Skybox, 60.0f, 0.0f},
    };
    // The fog's share is (distance - 10) / (50 - 10), held between 0 and 1: 20 gives 0.25, 30
    // gives 0.5, 60 would give 1.25 and stays at 1, and 8 lies before the start and gives 0.
    camera_->fogStartDistance = 10.0f;
    camera_->fogEndDistance = 50.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera_->fog = c.fog;
        camera_->clearFlags = c.clear;
        GameObject* object = Wall(c.distance, wall);
        world_.Step();
        const Color fogColour =
            c.clear == Camera::ClearFlags::Skybox ? kHorizon : camera_->backgroundColor;
        EXPECT_EQ(camera_->fogColor(), fogColour);
        // The middle pixel looks along the axis: it sees the wall at exactly that distance.
        ExpectColor(Pixel(Draw(), Vec3(80.0f, 50.0f, 0.0f)), Mix(wall, fogColour, c.amount), 3);
        // Removed at once: the cases go from near to far, so a wall left standing would hide the
        // farther ones.
        object->DestroyImmediate();
    }
}

TEST_F(GlSkyAndFogTest, FarShadowsAndParticlesFadeWithTheGroundUnderThem) {
    camera_->clearFlags = Camera::ClearFlags::Skybox;
    camera_->fog = true;
    camera_->fogStartDistance = 5.0f;
    camera_->fogEndDistance = 20.0f;
    GameObject* ground = Primitive(engine::PrimitiveType::Plane, Vec3(0.0f, -1.0f, 30.0f),
                                   Color(0.2f, 0.6f, 0.2f), "Unlit/Color");
    ground->transform()->SetLocalScale(Vec3(6.0f, 1.0f, 6.0f));
    // This point lies before the fog's start at 5, the other well past its end at 20.
    const Vec3 near(0.0f, -1.0f, 4.0f);
    const Vec3 far(0.0f, -1.0f, 40.0f);
    for (const Vec3& at : {near, far}) {
        GameObject* owner = GameObject::Create("Owner");
        owner->transform()->SetPosition(at);
        auto* shadow = owner->AddComponent<engine::BlobShadow>();
        shadow->radius = 1.0f;
        shadow->opacity = 1.0f;
    }
    GameObject* sparks = GameObject::Create("Sparks");
    sparks->transform()->SetPosition(Vec3(3.0f, 1.0f, 40.0f));
    auto* system = sparks->AddComponent<engine::ParticleSystem>();
    system->Stop();
    system->startSpeed = 0.0f;
    system->startSize = 4.0f;
    system->startLifetime = 10.0f;
    system->startColor = Color(1.0f, 0.0f, 1.0f).ToVec4();
    system->Emit(1);
    world_.Step();

    const FrameImage image = Draw();
    const Rgb horizon = Expected(kHorizon);
    // Without the shadow the ground's green here would be 0.6 * 255 = 153.
    EXPECT_LT(PixelAt(image, near)[1], 40) << "a near shadow darkens its ground";
    // Fully fogged, the ground already has the horizon colour; a shadow that ignored the fog would
    // leave a dark spot on it.
    ExpectColor(PixelAt(image, far), horizon);
    ExpectColor(PixelAt(image, Vec3(3.0f, 1.0f, 40.0f)), horizon);
}

}  // namespace
