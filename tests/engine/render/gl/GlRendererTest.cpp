/*
 * Draws small scenes through the renderer and judges them by pixels at projected points and by
 * counters of calls, objects and triangles. The tests cover lighting, depth, scaled instances,
 * textures, batching, the camera's rect, culling, the state left behind and allocations. The usual
 * order is to build objects, step the world, draw, then read. Expected brightness rests on the
 * fixture's light: a surface facing it shows 0.7 of its colour, one turned away 0.2. The last test
 * needs no fixture and checks how creating a context fails.
 */
#include "engine/particles/ParticleSystem.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "support/AllocationCounter.h"
#include "support/GlRenderFixture.h"
#include "support/SkinnedMeshes.h"

#include <set>
#include <utility>
#include <vector>

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Vec2;
using engine::Vec3;
using engine::gl::FrameImage;
using engine::gl::GlContext;
using testing_support::Expected;
using testing_support::Rgb;

namespace {

using GlRendererTest = testing_support::GlRenderTest;

TEST_F(GlRendererTest, LitBoxAppearsWhereTheCameraProjectsItAndFollowsTheCamera) {
    const Vec3 centre(1.0f, 0.5f, 6.0f);
    const Color albedo(0.6f, 0.4f, 0.2f);
    Box(centre, albedo);
    // 0.7 is the ambient 0.2 plus 0.5 from the light on the face toward the camera; for the red
    // channel of 0.6 that makes 0.42.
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
    // The camera moved left, so the box must shift right on the screen. Unless it shifts far
    // enough, `before` could still lie on the box and the last check would say nothing about
    // following the camera.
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
    // Turned half around, the light shines back toward the camera and misses the face the camera
    // sees, which leaves the ambient share: green 0.8 * 0.2 = 0.16. If the red box won, the red
    // channel would hold that 0.16 instead.
    light_->transform()->SetEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
    world_.Step();

    const FrameImage image = Draw();
    ExpectColor(Pixel(image, camera_->WorldToScreenPoint(Vec3(0.0f, 0.0f, 4.0f))),
                Expected(green * 0.2f));
}

TEST_F(GlRendererTest, MirroredAndStretchedInstancesAreLitLikeTheirOriginal) {
    const Color albedo(0.6f, 0.6f, 0.6f);
    Mesh* cube = engine::primitives::CreateBox();
    Material* material = Material::Create();
    material->SetColor(albedo);
    // The second and fourth scales have one negative axis, which reverses the order of a
    // triangle's corners; the first and third have none. That makes two groups of two, hence the
    // two calls counted below.
    const std::vector<Vec3> scales{
        {1.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 0.5f}, {1.0f, 1.0f, -1.0f}};
    std::vector<Vec3> centres;
    for (std::size_t i = 0; i < scales.size(); ++i) {
        centres.emplace_back(-3.0f + 2.0f * static_cast<float>(i), 0.0f, 8.0f);
        Shape(cube, material, centres.back())->transform()->SetLocalScale(scales[i]);
    }
    world_.Step();

    const FrameImage image = Draw();
    for (std::size_t i = 0; i < scales.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectColor(PixelAt(image, centres[i]), Expected(albedo * 0.7f));
    }
    // Mirroring turns the winding around, so the mirrored ones share a call of their own.
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
}

TEST_F(GlRendererTest, ShrunkenMeshesAreLitLikeUnitSizedOnes) {
    // A large mesh scaled down to one unit: its normals come through the scale much shorter,
    // which must not read as a mesh without normals (drawn unlit, at full brightness).
    const Color albedo(0.6f, 0.6f, 0.6f);
    Material* material = Material::Create();
    material->SetColor(albedo);
    const float sizes[] = {1.0f, 1000.0f, 20000.0f};
    std::vector<Vec3> centres;
    for (const float size : sizes) {
        centres.emplace_back(-2.0f + 2.0f * static_cast<float>(centres.size()), 0.0f, 8.0f);
        // Mesh size times scale is 1 for each, 20000 * (1 / 20000) for instance, so the three look
        // the same on screen and differ in the length of their scaled normals.
        Shape(engine::primitives::CreateBox(Vec3(size)), material, centres.back())
            ->transform()
            ->SetLocalScale(Vec3(1.0f / size));
    }
    world_.Step();

    const FrameImage image = Draw();
    for (std::size_t i = 0; i < centres.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        ExpectColor(PixelAt(image, centres[i]), Expected(albedo * 0.7f));
    }
}

TEST_F(GlRendererTest, AQuadShowsItsFrontOnly) {
    GameObject* quad = Primitive(engine::PrimitiveType::Quad, Vec3(0.0f, 0.0f, 3.0f),
                                 Color(1.0f, 0.0f, 0.0f), "Unlit/Color");
    world_.Step();
    ExpectColor(PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f)), {255, 0, 0});
    quad->transform()->SetEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
    // Seen from behind, the quad is culled and the blue behind it shows. The world is not stepped
    // again: Draw must pick up a transform changed since the last step.
    ExpectColor(PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f)), {0, 0, 255});
    // Mirrored along z, its front faces the camera again.
    quad->transform()->SetLocalScale(Vec3(1.0f, 1.0f, -1.0f));
    ExpectColor(PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f)), {255, 0, 0});
}

TEST_F(GlRendererTest, MainTextureIsSampledWithItsOffset) {
    engine::Texture2D* texture =
        engine::Texture2D::Create(2, 1, engine::TextureFormat::RGBA32, false);
    // Two texels and point filtering give two flat halves without a blend, so a sample a quarter
    // of the quad's width from its middle reads a pure colour.
    texture->SetPixel(0, 0, Color(1.0f, 0.0f, 0.0f));
    texture->SetPixel(1, 0, Color(0.0f, 1.0f, 0.0f));
    texture->Apply();
    texture->SetFilterMode(engine::FilterMode::Point);
    GameObject* quad = engine::CreatePrimitive(engine::PrimitiveType::Quad);
    quad->transform()->SetPosition(Vec3(0.0f, 0.0f, 3.0f));
    Material* material = quad->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    material->SetMainTexture(texture);
    // With no sun and white ambient light the material shows its texels undimmed, so pure 255
    // values can be expected.
    light_->intensity = 0.0f;
    renderer_->ambientLight = Color::White();
    world_.Step();

    const Vec3 left = camera_->WorldToScreenPoint(Vec3(-0.25f, 0.0f, 3.0f));
    const Vec3 right = camera_->WorldToScreenPoint(Vec3(0.25f, 0.0f, 3.0f));
    FrameImage image = Draw();
    const Rgb leftBefore = Pixel(image, left);
    const Rgb rightBefore = Pixel(image, right);
    // If both halves had the same colour, the swap checked below would pass without any offset
    // being applied.
    ASSERT_NE(leftBefore, rightBefore);
    for (const Rgb& texel : {leftBefore, rightBefore}) {
        EXPECT_TRUE(texel == (Rgb{255, 0, 0}) || texel == (Rgb{0, 255, 0}))
            << texel[0] << " " << texel[1] << " " << texel[2];
    }

    // Half the texture's width moves each sample onto the other texel: 0.25 becomes 0.75, and 0.75
    // becomes 1.25, which wraps around to 0.25. No step comes before the draw, so a changed
    // material must take effect at once.
    material->SetMainTextureOffset(Vec2(0.5f, 0.0f));
    image = Draw();
    EXPECT_EQ(Pixel(image, left), rightBefore);
    EXPECT_EQ(Pixel(image, right), leftBefore);
}

TEST_F(GlRendererTest, ManyObjectsOnOneMeshAndMaterialAreOneDrawCallAndEachShowsWhereProjected) {
    const Color albedo(0.3f, 0.7f, 0.5f);
    Mesh* cube = engine::primitives::CreateBox(Vec3(0.5f));
    Material* material = Material::Create();
    material->SetColor(albedo);
    std::vector<Vec3> centres;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 20; ++column) {
            // Cubes 0.5 wide stand 1 apart, which leaves gaps of 0.5; x runs from -9.5 to 9.5 and
            // y from -4.5 to 4.5.
            centres.emplace_back(-9.5f + static_cast<float>(column),
                                 -4.5f + static_cast<float>(row), 20.0f);
            Shape(cube, material, centres.back());
        }
    }
    world_.Step();

    const FrameImage image = Draw();
    EXPECT_EQ(renderer_->stats().drawCalls, 1);
    EXPECT_EQ(renderer_->stats().objects, 200);
    EXPECT_EQ(renderer_->stats().triangles, 200 * cube->triangleCount());
    // The first, the last and two between: index 27 is row 1, column 7, centred at (-2.5, -3.5,
    // 20), and 113 is row 5, column 13. An instance lost or misplaced there would show the
    // background.
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{27}, std::size_t{113}, std::size_t{199}}) {
        SCOPED_TRACE(i);
        ExpectColor(PixelAt(image, centres[i]), Expected(albedo * 0.7f));
        // Halfway to the next cube on the row is the gap between them.
        ExpectColor(PixelAt(image, centres[i] + Vec3(0.5f, 0.0f, 0.0f)),
                    Expected(camera_->backgroundColor));
    }
}

TEST_F(GlRendererTest, CharactersOfSharedPartsCostOneDrawCallPerPartKind) {
    // 1000 figures of 15 parts: five part meshes in three materials, as characters share them.
    std::vector<Mesh*> meshes{engine::primitives::CreateBox(Vec3(0.1f)),
                              engine::primitives::CreateSphere(0.05f, 8, 6),
                              engine::primitives::CreateCapsule(0.03f, 0.2f, 8, 2),
                              engine::primitives::CreateCylinder(0.04f, 0.1f, 8),
                              engine::primitives::CreateBox(Vec3(0.05f, 0.2f, 0.05f))};
    std::vector<Material*> materials{Material::Create(), Material::Create(), Material::Create()};
    std::set<std::pair<Mesh*, Material*>> kinds;
    int trianglesPerFigure = 0;
    for (int figure = 0; figure < 1000; ++figure) {
        GameObject* root = GameObject::Create("Figure");
        // A grid of 40 by 25 figures, x from -10 to 9.5 and y from -4 to 3.2. It has to lie within
        // the view at z = 25, as the object count expects no part to be culled.
        root->transform()->SetPosition(Vec3(static_cast<float>(figure % 40) * 0.5f - 10.0f,
                                            static_cast<float>(figure / 40) * 0.3f - 4.0f, 25.0f));
        for (int part = 0; part < 15; ++part) {
            // Since 5 and 3 share no factor, the 15 parts give 15 distinct pairs: mesh 0, for
            // example, meets material 0 at part 0, material 2 at part 5 and material 1 at part 10.
            Mesh* mesh = meshes[static_cast<std::size_t>(part % 5)];
            Material* material = materials[static_cast<std::size_t>(part % 3)];
            GameObject* piece = Shape(mesh, material, Vec3(0.0f));
            piece->transform()->SetParent(root->transform(), false);
            piece->transform()->SetLocalPosition(
                Vec3(0.0f, 0.02f * static_cast<float>(part), 0.0f));
            kinds.emplace(mesh, material);
            trianglesPerFigure += figure == 0 ? mesh->triangleCount() : 0;
        }
    }
    world_.Step();

    Draw();
    EXPECT_EQ(renderer_->stats().objects, 15000);
    EXPECT_EQ(renderer_->stats().drawCalls, static_cast<int>(kinds.size()));
    EXPECT_EQ(renderer_->stats().triangles, 1000 * trianglesPerFigure);
}

TEST_F(GlRendererTest, CameraRectReachingPastTheScreenStaysInsideTheScreenArea) {
    // The 160 × 100 screen letterboxed into a wider window, between bars 70 pixels wide.
    std::string error;
    const auto window = engine::gl::GlFrameTarget::Create(300, 100, error);
    ASSERT_TRUE(window) << error;
    const engine::Rect screenArea{70.0f, 0.0f, 160.0f, 100.0f};
    const Color bars(1.0f, 0.0f, 1.0f);
    // At 50 units wide and 3 away the quad overfills the view, so the whole of the camera's rect
    // should come out red.
    Primitive(engine::PrimitiveType::Quad, Vec3(0.0f, 0.0f, 3.0f), Color::Red(), "Unlit/Color")
        ->transform()
        ->SetLocalScale(Vec3(50.0f));
    world_.Step();

    // The rect is given in fractions of the 160-pixel area. With x = 0.5 and width 1 it spans
    // columns 70 + 80 = 150 to 310, cut off at the area's end, 230; with x = -0.5 it spans -10 to
    // 150, cut off at 70.
    const struct {
        float rectX;
        int cameraFrom;  // window columns the camera's rect covers inside the area
        int cameraTo;
    } cases[] = {{0.5f, 150, 230}, {-0.5f, 70, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rectX);
        camera_->rect = engine::Rect{c.rectX, 0.0f, 1.0f, 1.0f};
        window->Clear(bars);
        renderer_->Draw(*camera_, screenArea);
        const FrameImage image = window->Read();
        // Steps of 5 land exactly on 70, 150 and 230, the first column after each border.
        for (int x = 0; x < image.width; x += 5) {
            SCOPED_TRACE(x);
            const bool inArea = x >= 70 && x < 230;
            const bool inCamera = x >= c.cameraFrom && x < c.cameraTo;
            const Rgb expected = !inArea    ? Expected(bars)
                                 : inCamera ? Expected(Color::Red())
                                            : Rgb{0, 0, 0};
            ExpectColor(Pixel(image, Vec3(static_cast<float>(x), 50.0f, 0.0f)), expected);
        }
    }
}

TEST_F(GlRendererTest, CulledAndHiddenRenderersCostNothing) {
    Box(Vec3(0.0f, 0.0f, -5.0f), Color::Red());  // behind the camera
    Box(Vec3(0.0f, 0.0f, 5.0f), Color::Red())->SetActive(false);
    Box(Vec3(0.0f, 0.0f, 5.0f), Color::Red())
        ->GetComponent<engine::MeshRenderer>()
        ->SetEnabled(false);
    GameObject* otherLayer = Box(Vec3(0.0f, 0.0f, 5.0f), Color::Red());
    otherLayer->SetLayer(3);
    camera_->cullingMask = ~(1 << 3);
    world_.Step();

    const FrameImage image = Draw();
    EXPECT_EQ(renderer_->stats().drawCalls, 0);
    EXPECT_EQ(renderer_->stats().objects, 0);
    ExpectColor(PixelAt(image, Vec3(0.0f, 0.0f, 5.0f)), Expected(camera_->backgroundColor));
}

TEST_F(GlRendererTest, FrameLeavesBlendingOffAndDepthTestAndWritesOn) {
    Primitive(engine::PrimitiveType::Quad, Vec3(0.0f, 0.0f, 3.0f), Color(1.0f, 0.0f, 0.0f, 0.5f),
              "Unlit/Color");
    world_.Step();
    Draw();
    // Makes sure the quad was drawn; a frame that skipped it could leave the state unchanged and
    // pass the checks below.
    ASSERT_EQ(renderer_->stats().drawCalls, 1);

    const engine::gl::PipelineState state = engine::gl::CurrentPipelineState();
    EXPECT_FALSE(state.blending);
    EXPECT_TRUE(state.depthTest);
    EXPECT_TRUE(state.depthWrites);
    EXPECT_FALSE(state.faceCulling);
}

TEST_F(GlRendererTest, SteadyFrameAllocatesNothing) {
    Mesh* cube = engine::primitives::CreateBox(Vec3(0.2f));
    Material* opaque = Material::Create();
    Material* glass = Material::Create();
    glass->SetColor(Color(1.0f, 0.0f, 0.0f, 0.5f));
    glass->SetMainTexture(engine::Texture2D::Create(2, 2));
    for (int i = 0; i < 50; ++i) {
        GameObject* shape = Shape(cube, i % 2 == 0 ? opaque : glass,
                                  Vec3(0.1f * static_cast<float>(i) - 2.5f, 0.0f, 8.0f));
        shape->AddComponent<engine::BlobShadow>();
    }
    auto* sparks = GameObject::Create("Sparks")->AddComponent<engine::ParticleSystem>();
    sparks->transform()->SetPosition(Vec3(0.0f, 0.0f, 5.0f));
    sparks->Emit(20);
    Mesh* twoBones = testing_support::TwoBoneMesh(0.2f);
    for (int i = 0; i < 10; ++i) {
        GameObject* figure = GameObject::Create("Figure");
        figure->transform()->SetPosition(Vec3(0.4f * static_cast<float>(i) - 2.0f, 1.0f, 8.0f));
        GameObject* bone = GameObject::Create("Bone", figure->transform());
        bone->transform()->SetLocalPosition(Vec3(0.0f, 0.3f, 0.0f));
        auto* skinned = figure->AddComponent<engine::SkinnedMeshRenderer>();
        skinned->SetSharedMesh(twoBones);
        skinned->SetSharedMaterial(opaque);
        skinned->bones = {figure->transform(), bone->transform()};
    }
    world_.Step();
    // Software drivers compile parts of their pipeline over the first frames.
    FrameImage image;
    for (int frame = 0; frame < 3; ++frame) {
        image = Draw();
    }
    // One call each for the opaque cubes, the glass cubes, their shadows, the particles and the
    // skinned figures. Should one kind drop out, the allocation count would no longer speak for
    // it.
    ASSERT_EQ(renderer_->stats().drawCalls, 5);

    testing_support::AllocationCounter allocations;
    // An empty string and the image kept from the earlier frames bring no allocation of their own:
    // the picture's size is unchanged, so its pixel buffer can be reused.
    std::string error;
    // As a window's frame does: the main camera looked up, then drawn.
    ASSERT_TRUE(renderer_->Render(*engine::Camera::main(), image, error)) << error;
    EXPECT_EQ(allocations.count(), 0u);
}

TEST(GlContextTest, UnusableVideoDriverGivesTheReasonInsteadOfAContext) {
    // The driver is chosen when the context is created. The variable is set to the offscreen
    // driver again before the checks, so later contexts in this process get it whatever the
    // outcome here.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    const std::unique_ptr<GlContext> context = GlContext::Create(error);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(context, nullptr);
    EXPECT_NE(error.find("no-such-driver"), std::string::npos) << error;
}

}  // namespace
