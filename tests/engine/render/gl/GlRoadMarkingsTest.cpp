/*
 * Builds a bending road from a path, draws it from straight above and checks that its painted
 * stripes land where geometry puts them. The fixture sets up screen, camera, ground, texture, path
 * and road mesh, then steps the world once. The test shifts the path's samples sideways by a
 * stripe's distance and reads the pixels those points project to. Unlit materials in clearly
 * different colours let a pixel's channels tell which stripe it belongs to.
 */
#include "engine/path/Path.h"
#include "engine/path/RoadMesh.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TexturePatterns.h"
#include "support/GlRenderFixture.h"

#include <cmath>
#include <string>

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using engine::gl::FrameImage;
using engine::patterns::RoadMarkings;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr float kRoadWidth = 4.0f;

// A bending road drawn from above with its painted markings, over a dark green ground: the
// screenshot must show the kerbs exactly where the road's edges project.
class GlRoadMarkingsTest : public testing_support::GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Set before any projection or drawing, since WorldToScreenPoint and the margins in Beside
        // work in these pixels.
        engine::Screen::SetResolution(kWidth, kHeight);
        // Ten units up, looking straight down, at x = 1 near the middle of a road that moves from
        // x = 0 to x = 2.5.
        camera_->transform()->SetPosition(Vec3(1.0f, 10.0f, 0.0f));
        camera_->transform()->SetEulerAngles(Vec3(90.0f, 0.0f, 0.0f));

        GameObject* ground = Primitive(engine::PrimitiveType::Plane, Vec3(0.0f, -0.5f, 0.0f),
                                       Color(0.0f, 0.3f, 0.0f), "Unlit/Color");
        ground->transform()->SetLocalScale(Vec3(4.0f, 1.0f, 4.0f));

        RoadMarkings markings;
        markings.surface = Color(0.1f, 0.1f, 0.5f);
        markings.kerb = Color(1.0f, 0.0f, 0.0f);
        markings.kerbAlternate = Color(1.0f, 1.0f, 1.0f);
        markings.line = Color(0.0f, 1.0f, 0.0f);
        engine::Texture2D* texture = engine::Texture2D::Create(1, 1);
        texture->SetFilterMode(engine::FilterMode::Trilinear);
        engine::patterns::Paint(*texture, markings);
        engine::Material* material =
            engine::Material::Create(engine::Shader::Find("Unlit/Texture"));
        material->SetMainTexture(texture);

        GameObject* object = GameObject::Create("Road");
        path_ = object->AddComponent<engine::PathCreator>();
        path_->SetSpacing(0.25f);
        // Straight at both ends with the bend between z = -3 and z = 3, so the stripes have to
        // follow a changing direction.
        path_->SetAnchors({{0, 0, -8}, {0, 0, -3}, {2.5f, 0, 3}, {2.5f, 0, 8}});
        auto* road = object->AddComponent<engine::RoadMeshCreator>();
        road->pathCreator = path_;
        road->roadWidth = kRoadWidth;
        road->thickness = 0.3f;
        road->flattenSurface = true;
        road->roadMaterial = material;
        road->textureTileLength = 4.0f;
        // Comes last, so the path and the road mesh have their settings before this update.
        world_.Step();
    }

    FrameImage Render() {
        FrameImage image;
        std::string error;
        // EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(renderer_->Render(*camera_, image, error)) << error;
        return image;
    }

    // Points `offset` units to the right of the path (negative: to the left), at every sample
    // that projects well inside the view.
    std::vector<Vec3> Beside(float offset) const {
        std::vector<Vec3> points;
        for (const engine::PathSample& sample : path_->samples()) {
            // For a tangent along +z the cross product of up and tangent is +x, the right-hand
            // side. It needs a tangent that is not vertical, which holds for this flat path.
            const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), sample.tangent));
            const Vec3 point = sample.position + right * offset;
            const Vec3 screen = camera_->WorldToScreenPoint(point);
            if (screen.x > 4 && screen.x < kWidth - 4 && screen.y > 4 && screen.y < kHeight - 4) {
                points.push_back(point);
            }
        }
        return points;
    }

    engine::PathCreator* path_ = nullptr;
};

TEST_F(GlRoadMarkingsTest, KerbStripesRunAlongBothEdgesWhereTheyProject) {
    const FrameImage image = Render();
    const float half = 0.5f * kRoadWidth;
    // Stripe sizes are fractions of the road's width, so they are multiplied by it; the kerb's
    // middle lies half a kerb's width in from the edge at 2.
    const float kerbMiddle = half - 0.5f * RoadMarkings::kKerbWidth * kRoadWidth;
    for (const float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side < 0 ? "left edge" : "right edge");
        const std::vector<Vec3> kerb = Beside(side * kerbMiddle);
        ASSERT_GT(kerb.size(), 40u) << "the edge crosses the view";
        int red = 0;
        int white = 0;
        for (const Vec3& point : kerb) {
            // Red, white or a blend of the two where blocks meet: full red, green equal to blue.
            const testing_support::Rgb pixel = PixelAt(image, point);
            EXPECT_GE(pixel[0], 245) << point.x << ", " << point.z;
            EXPECT_NEAR(pixel[1], pixel[2], 12) << point.x << ", " << point.z;
            red += pixel[1] < 40 ? 1 : 0;
            white += pixel[1] > 215 ? 1 : 0;
        }
        EXPECT_GT(red, 10) << "kerb blocks alternate along the road";
        EXPECT_GT(white, 10);

        // A hand's breadth outside the edge lies the ground; inside the kerb, the edge line.
        for (const Vec3& point : Beside(side * (half + 0.25f))) {
            // The ground's green of 0.3 is 0.3 * 255 = 76.5, rounded to 77.
            ExpectColor(PixelAt(image, point), {0, 77, 0}, 3);
        }
        const float line =
            half - (RoadMarkings::kLineStart + 0.5f * RoadMarkings::kLineWidth) * kRoadWidth;
        for (const Vec3& point : Beside(side * line)) {
            const testing_support::Rgb pixel = PixelAt(image, point);
            // Bounds, not an exact colour: filtering may mix the line with its surroundings. Low
            // red rules out both kerb colours.
            EXPECT_GT(pixel[1], 150) << point.x << ", " << point.z;
            EXPECT_LT(pixel[0], 90) << point.x << ", " << point.z;
        }
    }
}

}  // namespace
