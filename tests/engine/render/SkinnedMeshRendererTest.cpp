/*
 * Checks how a skinned mesh is posed: which matrices its bones supply and which world box
 * surrounds the result. MakeRig builds a root with a chain of two bones; each case alters that
 * rig, calls Pose and compares the appended matrices with the transforms expected to carry the
 * vertices. The second test leaves the bones alone and changes, strips or removes the mesh.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "support/Expect.h"
#include "support/SkinnedMeshes.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Bounds;
using engine::GameObject;
using engine::Mat4;
using engine::Mesh;
using engine::SkinnedMeshRenderer;
using engine::Vec3;
using testing_support::ExpectNear;

namespace {

// Plain pointers to the parts of one rig, owning nothing. Once a case destroys the lower bone,
// lower must not be used, so that case names the root as the carrier.
struct Rig {
    GameObject* root = nullptr;
    GameObject* upper = nullptr;
    GameObject* lower = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
};

// A root at (10, 0, 0) with a bone 2 above it and a second bone 2 above that one.
Rig MakeRig() {
    Rig rig;
    rig.root = GameObject::Create("Root");
    rig.root->transform()->SetPosition(Vec3(10, 0, 0));
    rig.upper = GameObject::Create("Upper", rig.root->transform());
    // Local positions add up along the chain: the upper bone is at (10, 2, 0) in the world and the
    // lower one at (10, 4, 0).
    rig.upper->transform()->SetLocalPosition(Vec3(0, 2, 0));
    rig.lower = GameObject::Create("Lower", rig.upper->transform());
    rig.lower->transform()->SetLocalPosition(Vec3(0, 2, 0));
    rig.renderer = rig.root->AddComponent<SkinnedMeshRenderer>();
    rig.renderer->SetSharedMesh(testing_support::TwoBoneMesh());
    // The order matters: the mesh's bone indices refer to positions in this list.
    rig.renderer->bones = {rig.upper->transform(), rig.lower->transform()};
    return rig;
}

TEST(SkinnedMeshRendererTest, PoseGivesEachBonesMatrixAndTheBoxAroundThePosedMesh) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> change;
        // Where each bone's vertices are placed: the transform that carries them.
        std::function<std::vector<const engine::Transform*>(const Rig&)> carriers;
        // The boxes follow from a unit cube around each bone. At rest, heights 2 and 4 give y from
        // 1.5 to 4.5. A quarter turn maps a cube onto itself, so that box stays the same.
        // Stretched three times, the lower cube spans 2.5 to 5.5, which raises the top to 5.5.
        // Without its bone it sits around the root, from -0.5 to 0.5.
        Bounds box;
    };
    const auto bonesCarry = [](const Rig& r) {
        return std::vector<const engine::Transform*>{r.upper->transform(), r.lower->transform()};
    };
    const std::vector<Case> cases{
        {"the rest pose", [](Rig&) {}, bonesCarry,
         Bounds::FromMinMax(Vec3(9.5f, 1.5f, -0.5f), Vec3(10.5f, 4.5f, 0.5f))},
        {"the lower bone turned sideways",
         [](Rig& r) { r.lower->transform()->SetLocalEulerAngles(Vec3(0, 0, 90)); }, bonesCarry,
         Bounds::FromMinMax(Vec3(9.5f, 1.5f, -0.5f), Vec3(10.5f, 4.5f, 0.5f))},
        {"the upper bone moved, taking the lower one along",
         [](Rig& r) { r.upper->transform()->SetLocalPosition(Vec3(3, 2, 0)); }, bonesCarry,
         Bounds::FromMinMax(Vec3(12.5f, 1.5f, -0.5f), Vec3(13.5f, 4.5f, 0.5f))},
        {"the lower bone stretched",
         [](Rig& r) { r.lower->transform()->SetLocalScale(Vec3(1, 3, 1)); }, bonesCarry,
         Bounds::FromMinMax(Vec3(9.5f, 1.5f, -0.5f), Vec3(10.5f, 5.5f, 0.5f))},
        {"the lower bone destroyed: its vertices follow the object",
         [](Rig& r) { r.lower->DestroyImmediate(); },
         [](const Rig& r) {
             return std::vector<const engine::Transform*>{r.upper->transform(),
                                                          r.root->transform()};
         },
         Bounds::FromMinMax(Vec3(9.5f, -0.5f, -0.5f), Vec3(10.5f, 2.5f, 0.5f))},
        {"a bone missing from the list: its vertices follow the object",
         [](Rig& r) { r.renderer->bones.pop_back(); },
         [](const Rig& r) {
             return std::vector<const engine::Transform*>{r.upper->transform(),
                                                          r.root->transform()};
         },
         Bounds::FromMinMax(Vec3(9.5f, -0.5f, -0.5f), Vec3(10.5f, 2.5f, 0.5f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context per case, so changes to one rig do not reach the next.
        testing_support::TestContext context;
        Rig rig = MakeRig();
        c.change(rig);
        // A recognisable entry placed in the list beforehand shows that Pose appends and leaves
        // earlier matrices alone.
        std::vector<Mat4> matrices{Mat4(7.0f)};
        const Bounds box = rig.renderer->Pose(matrices);
        // Asked after the change, because the function reads the rig as it is now.
        const std::vector<const engine::Transform*> carriers = c.carriers(rig);
        ASSERT_EQ(matrices.size(), 1 + carriers.size()) << "appended after what was there";
        EXPECT_EQ(matrices[0], Mat4(7.0f));
        for (std::size_t bone = 0; bone < carriers.size(); ++bone) {
            // The bone's world matrix is used as it stands, so the vertices are stored relative to
            // their bone.
            EXPECT_EQ(matrices[1 + bone], carriers[bone]->localToWorldMatrix()) << bone;
        }
        ExpectNear(box.center, c.box.center);
        ExpectNear(box.extents, c.box.extents);
        // Bounds asked for separately must agree with the box that Pose returned.
        ExpectNear(rig.renderer->bounds().center, box.center);
        ExpectNear(rig.renderer->bounds().extents, box.extents);
    }
}

TEST(SkinnedMeshRendererTest, MeshesWithoutBoneIndicesOrVerticesAndChangedMeshes) {
    testing_support::TestContext context;
    Rig rig = MakeRig();
    Mesh* mesh = rig.renderer->sharedMesh();
    std::vector<Mat4> matrices;

    // Bounds worked out once must follow a mesh that changes afterwards.
    rig.renderer->Pose(matrices);
    // A copy, so the mesh changes only through SetVertices.
    std::vector<Vec3> moved = mesh->vertices();
    for (Vec3& vertex : moved) {
        vertex += Vec3(0, 0, 5);
    }
    mesh->SetVertices(moved);
    // The rest box is centred at height (1.5 + 4.5) / 2 = 3, and the shift adds 5 in z.
    ExpectNear(rig.renderer->bounds().center, Vec3(10, 3, 5));

    // Without one index per vertex, every vertex follows the first bone.
    mesh->SetBoneIndices({});
    // Pose appends, so the list is emptied for the size check to count this call alone.
    matrices.clear();
    const Bounds first = rig.renderer->Pose(matrices);
    ASSERT_EQ(matrices.size(), 1u);
    EXPECT_EQ(matrices[0], rig.upper->transform()->localToWorldMatrix());
    // Both cubes now coincide around the upper bone at height 2, so the box shrinks to a single
    // unit cube.
    ExpectNear(first.center, Vec3(10, 2, 5));
    ExpectNear(first.size(), Vec3(1.0f));

    // Nothing to draw: a point at the object, no bones.
    for (Mesh* none : {static_cast<Mesh*>(nullptr), engine::DataAssets::Create<Mesh>()}) {
        // No mesh at all and a mesh without vertices must behave alike.
        rig.renderer->SetSharedMesh(none);
        matrices.clear();
        const Bounds empty = rig.renderer->Pose(matrices);
        EXPECT_TRUE(matrices.empty());
        ExpectNear(empty.center, Vec3(10, 0, 0));
        ExpectNear(empty.extents, Vec3(0.0f));
    }
}

}  // namespace
