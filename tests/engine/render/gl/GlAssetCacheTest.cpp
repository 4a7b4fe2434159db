/*
 * Checks that the renderer's GPU copies of meshes and textures follow the assets they were made
 * from. Each test draws once to fill the cache, then edits or destroys the asset, draws again and
 * compares pixels at projected world points. The cache counts show that an edited mesh does not
 * pile up copies and that destroyed assets give theirs back. World, camera and renderer come from
 * the fixture.
 */
#include "engine/render/Texture2D.h"
#include "support/GlRenderFixture.h"

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Vec3;
using engine::gl::FrameImage;
using testing_support::Expected;
using testing_support::Rgb;

namespace {

class GlAssetCacheTest : public testing_support::GlRenderTest {
protected:
    // A quad 3 units in front of the camera showing a 1 × 1 red texture, unlit; the texture.
    engine::Texture2D* RedTexturedQuad() {
        engine::Texture2D* texture = engine::Texture2D::Create(1, 1);
        texture->SetPixel(0, 0, Color::Red());
        texture->Apply();
        // White leaves the texture's colour unchanged, and is also the colour the quad shows once
        // its texture is destroyed.
        GameObject* quad = Primitive(engine::PrimitiveType::Quad, Vec3(0.0f, 0.0f, 3.0f),
                                     Color::White(), "Unlit/Texture");
        quad->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetMainTexture(texture);
        return texture;
    }
};

// A unit square facing the camera, centred on `centre` (in the object's space).
void MakeSquare(Mesh& mesh, const Vec3& centre) {
    mesh.SetVertices({centre + Vec3(-0.5f, -0.5f, 0.0f), centre + Vec3(0.5f, -0.5f, 0.0f),
                      centre + Vec3(0.5f, 0.5f, 0.0f), centre + Vec3(-0.5f, 0.5f, 0.0f)});
    // Both triangles share the diagonal from corner 0 to corner 2 and run clockwise with +x to the
    // right and +y up; the other winding would make the square face away.
    mesh.SetTriangles({0, 2, 1, 0, 3, 2});
}

Material* UnlitMaterial(const Color& color) {
    Material* material = Material::Create(engine::Shader::Find("Unlit/Color"));
    material->SetColor(color);
    return material;
}

TEST_F(GlAssetCacheTest, MeshEditedBetweenFramesDrawsItsNewShape) {
    Mesh* mesh = engine::DataAssets::Create<Mesh>();
    // With the object at x = 0 the square covers x from -1.5 to -0.5, so the probe at -1 is red
    // and the one at 1 shows the background. The edit below swaps the two.
    MakeSquare(*mesh, Vec3(-1.0f, 0.0f, 0.0f));
    Shape(mesh, UnlitMaterial(Color::Red()), Vec3(0.0f, 0.0f, 5.0f));
    world_.Step();
    const Rgb red = Expected(Color::Red());
    const Rgb clear = Expected(camera_->backgroundColor);

    FrameImage image = Draw();
    ExpectColor(PixelAt(image, Vec3(-1.0f, 0.0f, 5.0f)), red);
    ExpectColor(PixelAt(image, Vec3(1.0f, 0.0f, 5.0f)), clear);

    // The same `Mesh` object is rewritten in place, so its address alone cannot tell the renderer
    // that the copy is out of date.
    MakeSquare(*mesh, Vec3(1.0f, 0.0f, 0.0f));
    world_.Step();
    image = Draw();
    ExpectColor(PixelAt(image, Vec3(-1.0f, 0.0f, 5.0f)), clear);
    ExpectColor(PixelAt(image, Vec3(1.0f, 0.0f, 5.0f)), red);
    // Still one: the new shape took the place of the old copy instead of being cached beside it.
    EXPECT_EQ(renderer_->cachedAssets().meshes, 1u);
}

TEST_F(GlAssetCacheTest, TextureEditedBetweenFramesDrawsItsNewPixels) {
    engine::Texture2D* texture = RedTexturedQuad();
    world_.Step();
    ExpectColor(PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f)), Expected(Color::Red()));

    texture->SetPixel(0, 0, Color::Green());
    texture->Apply();
    world_.Step();
    ExpectColor(PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f)), Expected(Color::Green()));

    // A new size is a new upload too.
    ASSERT_TRUE(texture->Reinitialize(2, 1, engine::TextureFormat::RGBA32, false));
    // Both texels get the same yellow, so the expected colour does not depend on where or how the
    // texture is sampled.
    texture->SetPixel(0, 0, Color(1.0f, 1.0f, 0.0f));
    texture->SetPixel(1, 0, Color(1.0f, 1.0f, 0.0f));
    texture->Apply();
    world_.Step();
    ExpectColor(PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f)), Expected(Color(1.0f, 1.0f, 0.0f)));

    // So is a new filter: where the two texels meet, point sampling picks one, bilinear mixes.
    texture->SetPixel(1, 0, Color(0.0f, 0.0f, 1.0f));
    texture->SetFilterMode(engine::FilterMode::Point);
    texture->Apply();
    world_.Step();
    // The quad's centre lies on the border between the yellow and the blue texel, where rounding
    // may go to either side, so both are accepted.
    const Rgb picked = PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f));
    EXPECT_TRUE(picked == Expected(Color(1.0f, 1.0f, 0.0f)) || picked == Expected(Color::Blue()));
    texture->SetFilterMode(engine::FilterMode::Bilinear);
    // No `Apply` and no step come before this draw: the filter change alone has to reach the GPU.
    const Rgb mixed = PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f));
    for (const int channel : mixed) {
        // Yellow and blue are opposite in every channel, so a mix lies in between in all three,
        // while either texel alone has only full or zero channels and fails.
        EXPECT_GT(channel, 50);
        EXPECT_LT(channel, 205);
    }
}

TEST_F(GlAssetCacheTest, DestroyedMeshDrawsNothingAndGivesBackItsGpuCopy) {
    Mesh* mesh = engine::DataAssets::Create<Mesh>();
    MakeSquare(*mesh, Vec3(0.0f));
    GameObject* shape = Shape(mesh, UnlitMaterial(Color::Red()), Vec3(0.0f, 0.0f, 5.0f));
    world_.Step();
    ExpectColor(PixelAt(Draw(), Vec3(0.0f, 0.0f, 5.0f)), Expected(Color::Red()));
    ASSERT_EQ(renderer_->cachedAssets().meshes, 1u);

    engine::Destroy(mesh);
    world_.Step();
    FrameImage image = Draw();
    ExpectColor(PixelAt(image, Vec3(0.0f, 0.0f, 5.0f)), Expected(camera_->backgroundColor));
    // The shape was the only thing to draw, so losing its mesh leaves no call at all.
    EXPECT_EQ(renderer_->stats().drawCalls, 0);
    EXPECT_EQ(renderer_->cachedAssets().meshes, 0u);

    // A later mesh may take the old one's memory; it still gets a copy of its own.
    Mesh* replacement = engine::DataAssets::Create<Mesh>();
    // Placed off centre on purpose: if the old mesh's copy were reused, red would show at x = 0
    // instead of x = 1.
    MakeSquare(*replacement, Vec3(1.0f, 0.0f, 0.0f));
    shape->GetComponent<engine::MeshFilter>()->SetSharedMesh(replacement);
    world_.Step();
    image = Draw();
    ExpectColor(PixelAt(image, Vec3(0.0f, 0.0f, 5.0f)), Expected(camera_->backgroundColor));
    ExpectColor(PixelAt(image, Vec3(1.0f, 0.0f, 5.0f)), Expected(Color::Red()));
}

TEST_F(GlAssetCacheTest, DestroyedTextureDrawsAsNoTextureAndGivesBackItsGpuCopy) {
    engine::Texture2D* texture = RedTexturedQuad();
    world_.Step();
    ExpectColor(PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f)), Expected(Color::Red()));
    ASSERT_EQ(renderer_->cachedAssets().textures, 1u);

    engine::Destroy(texture);
    world_.Step();
    ExpectColor(PixelAt(Draw(), Vec3(0.0f, 0.0f, 3.0f)), Expected(Color::White()));
    EXPECT_EQ(renderer_->cachedAssets().textures, 0u);
}

}  // namespace
