/*
 * Checks two additions to a surface's lit colour: a rim that brightens where the surface turns
 * away from the eye, and emission that needs no light. The fixture switches the sun off, so
 * expected values are the ambient share plus the addition. Both tests change the material or
 * camera between draws and compare the frames.
 */
#include "support/GlRenderFixture.h"

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Vec3;
using engine::gl::FrameImage;
using testing_support::Expected;
using testing_support::Rgb;

namespace {

// With the sun off, surfaces show the ambient light of 0.2 alone.
class GlRimAndEmissionTest : public testing_support::GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        // A skip or failed assertion ends just the base SetUp, not this one, and the members used
        // next may then be unset.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        light_->intensity = 0.0f;
    }

    static constexpr Color kGrey{0.5f, 0.5f, 0.5f};
};

TEST_F(GlRimAndEmissionTest, ARimLightsTheSilhouetteNotTheMiddleAndNarrowsWithItsPower) {
    const Vec3 centre(0.0f, 0.0f, 4.0f);
    GameObject* ball = Primitive(engine::PrimitiveType::Sphere, centre, kGrey);
    Material* material = ball->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    world_.Step();
    // Just inside the silhouette, where the surface turns away from the eye.
    const Vec3 edge = centre + Vec3(0.47f, 0.0f, -0.17f);
    const FrameImage plain = Draw();
    const Rgb ambient = Expected(kGrey * 0.2f);
    ExpectColor(PixelAt(plain, centre), ambient);
    ExpectColor(PixelAt(plain, edge), ambient, 3);

    material->SetColor(Material::kRimColor, Color(1.0f, 0.5f, 0.0f, 0.8f));
    const FrameImage rim = Draw();
    ExpectColor(PixelAt(rim, centre), ambient, 3);
    const Rgb lit = PixelAt(rim, edge);
    EXPECT_GT(lit[0], ambient[0] + 60) << "the rim's colour, times its alpha";
    EXPECT_GT(lit[1], ambient[1] + 20);
    EXPECT_NEAR(lit[2], ambient[2], 3) << "no blue in the rim";

    material->SetFloat(Material::kRimPower, 8.0f);
    EXPECT_LT(PixelAt(Draw(), edge)[0], lit[0] - 20) << "a higher power keeps to the very edge";
}

TEST_F(GlRimAndEmissionTest, EmissionAddsLightNoLampGivesAndFadesWithTheFog) {
    const Vec3 at(0.0f, 0.0f, 5.0f);
    GameObject* box = Box(at, kGrey);
    Material* material = box->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    const Color glow(0.6f, 0.3f, 0.0f);
    material->SetColor(Material::kEmissionColor, glow);
    world_.Step();
    // 0.5 * 0.2 + (0.6, 0.3, 0) gives (0.7, 0.4, 0.1).
    ExpectColor(PixelAt(Draw(), at), Expected(kGrey * 0.2f + glow));

    // A material that sets neither adds nothing: another box of the same colour beside it.
    const Vec3 beside(1.5f, 0.0f, 5.0f);
    Box(beside, kGrey);
    ExpectColor(PixelAt(Draw(), beside), Expected(kGrey * 0.2f));

    camera_->fog = true;
    // The box's front is 4.5 away, far past the fog's end at 1, so the fog has to swallow the
    // emission too.
    camera_->fogStartDistance = 0.5f;
    camera_->fogEndDistance = 1.0f;
    ExpectColor(PixelAt(Draw(), at), Expected(camera_->backgroundColor));
}

}  // namespace
