/*
 * Compares two ways of drawing the same posed cubes: skinned meshes with two bones, and plain mesh
 * renderers hung on those bones. Three frames are taken of one scene: the skinned figures, the
 * view with them disabled, and the plain cubes. The empty frame shows how many pixels the cubes
 * cover, which sets the difference allowed between the other two.
 */
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/GlRenderFixture.h"
#include "support/SkinnedMeshes.h"

#include <cstdlib>
#include <vector>

using engine::GameObject;
using engine::Material;
using engine::Vec3;
using engine::gl::FrameImage;

namespace {

using GlSkinnedMeshTest = testing_support::GlRenderTest;
using testing_support::DifferingPixels;

// Skinned figures, some mirrored, each with its second bone turned its own way, must look like
// the same cubes drawn by mesh renderers on the bones, and cost one call per winding.
TEST_F(GlSkinnedMeshTest, DrawsLikeMeshRenderersOnItsBonesInOneCallPerWinding) {
    engine::Mesh* mesh = testing_support::TwoBoneMesh(0.4f);
    engine::Mesh* cube = engine::primitives::CreateBox(Vec3(0.4f));
    Material* material = Material::Create();
    material->SetColor(engine::Color(0.8f, 0.5f, 0.3f));
    std::vector<engine::SkinnedMeshRenderer*> figures;
    std::vector<GameObject*> bones;
    for (int i = 0; i < 24; ++i) {
        GameObject* root = GameObject::Create("Figure");
        root->transform()->SetPosition(
            Vec3(static_cast<float>(i % 8) - 3.5f, 1.2f * static_cast<float>(i / 8) - 1.6f, 9.0f));
        // Odd figures are mirrored, 12 of 24, which splits them into the two windings and so the
        // two calls below.
        root->transform()->SetLocalScale(Vec3(i % 2 == 0 ? 1.0f : -1.0f, 1.0f, 1.0f));
        GameObject* upper = GameObject::Create("Upper", root->transform());
        upper->transform()->SetLocalEulerAngles(Vec3(0, 20.0f * static_cast<float>(i), 0));
        // Being a child of the first bone, the second also takes on its turn and the root's
        // mirroring.
        GameObject* lower = GameObject::Create("Lower", upper->transform());
        lower->transform()->SetLocalPosition(Vec3(0.3f, 0.45f, 0));
        lower->transform()->SetLocalEulerAngles(Vec3(15.0f * static_cast<float>(i), 0, 35));
        auto* figure = root->AddComponent<engine::SkinnedMeshRenderer>();
        figure->SetSharedMesh(mesh);
        figure->SetSharedMaterial(material);
        figure->bones = {upper->transform(), lower->transform()};
        figures.push_back(figure);
        bones.insert(bones.end(), {upper, lower});
    }
    world_.Step();
    const FrameImage skinned = Draw();
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
    EXPECT_EQ(renderer_->stats().objects, 24);
    EXPECT_EQ(renderer_->stats().triangles, 24 * mesh->triangleCount());

    for (engine::SkinnedMeshRenderer* figure : figures) {
        figure->SetEnabled(false);
    }
    const FrameImage empty = Draw();
    for (GameObject* bone : bones) {
        // With false the cube keeps its local transform, so it takes over the bone's position,
        // turn and mirroring.
        Shape(cube, material, Vec3(0.0f))->transform()->SetParent(bone->transform(), false);
    }
    const FrameImage pieces = Draw();

    const int covered = DifferingPixels(pieces, empty);
    ASSERT_GT(covered, 1000) << "the cubes fill much of the picture";
    // At most one in 200 covered pixels may differ, 10 out of 2000 for instance, which leaves room
    // for rounding along edges.
    EXPECT_LE(DifferingPixels(skinned, pieces), covered / 200);
}

}  // namespace
