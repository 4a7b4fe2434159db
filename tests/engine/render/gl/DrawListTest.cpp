/*
 * Checks which objects `DrawList::Gather` picks for a camera and what it hands over for skinned
 * ones. The first test runs a table of changes: each is applied to a fresh `Stage`, then a single
 * gather shows whether the cube, its shadow and the light are still listed. The second builds a
 * two-bone figure per pose and compares the listed draw and its bone matrices with the bone
 * transforms. Both need a `TestContext` alive before the first object is created.
 */
#include "engine/core/GameObject.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/gl/DrawList.h"
#include "support/SkinnedMeshes.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>

using engine::GameObject;
using engine::Vec3;

namespace {

// A lit cube with a blob shadow in front of a camera. The draw list is gathered from the
// runtime's lists of live members rather than from the scene: every change that makes an object
// drawn or not drawn has to reach those lists.
struct Stage {
    // The camera keeps its default transform, which has the cube at z = 10 in view; the last case
    // of the table moves the cube to z = -10 to put it out of view.
    Stage() {
        GameObject* eye = GameObject::Create("Camera");
        camera_ = eye->AddComponent<engine::Camera>();
        cube_ = engine::CreatePrimitive(engine::PrimitiveType::Cube);
        cube_->transform()->SetPosition(Vec3(0.0f, 0.0f, 10.0f));
        shadow_ = cube_->AddComponent<engine::BlobShadow>();
        sun_ = GameObject::Create("Sun")->AddComponent<engine::Light>();
    }

    struct Drawn {
        bool cube;
        bool shadow;
        bool light;
    };

    // A flag is true only for a count of exactly one, so an object listed twice reads as false
    // just like a missing one.
    Drawn Gather() {
        list_.Gather(*camera_);
        return {list_.opaque().size() == 1, list_.shadows().size() == 1,
                list_.lights().size() == 1};
    }

    // Declared first, so it is constructed before the other members and destroyed after `list_`.
    // The objects are created in the constructor body, when the context already exists.
    testing_support::TestContext context_;
    engine::Camera* camera_ = nullptr;
    GameObject* cube_ = nullptr;
    engine::BlobShadow* shadow_ = nullptr;
    engine::Light* sun_ = nullptr;
    engine::gl::DrawList list_;
};

TEST(DrawListTest, FollowsEnablingActivationDestructionAndLayers) {
    using Drawn = Stage::Drawn;
    struct Case {
        const char* change;
        std::function<void(Stage&)> apply;
        // In the order cube, shadow, light. The last case expects {false, true, true}: behind the
        // camera the mesh is culled, while the shadow that moved with it stays in the list.
        Drawn expected;
    };
    // The cases capture this by reference, so it has to stay in scope until the loop below has run
    // them.
    auto renderer = [](Stage& t) { return t.cube_->GetComponent<engine::MeshRenderer>(); };
    const Case cases[] = {
        {"nothing", [](Stage&) {}, {true, true, true}},
        {"renderer disabled",
         [&](Stage& t) { renderer(t)->SetEnabled(false); },
         {false, true, true}},
        {"renderer disabled and enabled again",
         [&](Stage& t) {
             // Switching off and on between two gathers must leave exactly one entry: a second
             // registration would make the list size 2 and the flag false.
             renderer(t)->SetEnabled(false);
             renderer(t)->SetEnabled(true);
         },
         {true, true, true}},
        // A filter only hands over its mesh: switched off it still does.
        {"filter disabled",
         [](Stage& t) { t.cube_->GetComponent<engine::MeshFilter>()->SetEnabled(false); },
         {true, true, true}},
        {"filter destroyed",
         [](Stage& t) { t.cube_->GetComponent<engine::MeshFilter>()->DestroyImmediate(); },
         {false, true, true}},
        {"filter destroyed and another added",
         [](Stage& t) {
             // The mesh has to be read before the filter is destroyed. It is a shared asset that
             // outlives the filter, so the new filter can show it again.
             auto* filter = t.cube_->GetComponent<engine::MeshFilter>();
             const engine::Mesh* mesh = filter->sharedMesh();
             filter->DestroyImmediate();
             t.cube_->AddComponent<engine::MeshFilter>()->SetSharedMesh(
                 const_cast<engine::Mesh*>(mesh));
         },
         {true, true, true}},
        {"shadow disabled", [](Stage& t) { t.shadow_->SetEnabled(false); }, {true, false, true}},
        {"light disabled", [](Stage& t) { t.sun_->SetEnabled(false); }, {true, true, false}},
        {"object deactivated", [](Stage& t) { t.cube_->SetActive(false); }, {false, false, true}},
        {"object deactivated and activated again",
         [](Stage& t) {
             t.cube_->SetActive(false);
             t.cube_->SetActive(true);
         },
         {true, true, true}},
        {"parent deactivated",
         [](Stage& t) {
             // The cube's own active flag is not touched here: being under an inactive parent must
             // be enough to take out both its mesh and its shadow.
             GameObject* parent = GameObject::Create("Parent");
             t.cube_->transform()->SetParent(parent->transform());
             parent->SetActive(false);
         },
         {false, false, true}},
        {"object destroyed",
         [](Stage& t) {
             // Unlike `DestroyImmediate` above, `Destroy` is followed by a step, so the gather
             // sees the world one frame later.
             engine::Destroy(t.cube_);
             t.context_.Step();
         },
         {false, false, true}},
        {"layer outside the culling mask",
         [](Stage& t) {
             // The mask clears bit 5 alone. The mesh and the shadow share the cube's object and
             // both drop out; the light sits on an object of its own and stays.
             t.cube_->SetLayer(5);
             t.camera_->cullingMask = ~(1 << 5);
         },
         {false, false, true}},
        {"moved out of the view",
         [](Stage& t) { t.cube_->transform()->SetPosition(Vec3(0.0f, 0.0f, -10.0f)); },
         {false, true, true}},
    };
    for (const Case& c : cases) {
        // A new stage for each case, so a destroyed object or a changed culling mask does not
        // carry over to the next one.
        Stage stage;
        c.apply(stage);
        const Drawn drawn = stage.Gather();
        EXPECT_EQ(drawn.cube, c.expected.cube) << c.change;
        EXPECT_EQ(drawn.shadow, c.expected.shadow) << c.change;
        EXPECT_EQ(drawn.light, c.expected.light) << c.change;
    }
}

// A skinned renderer is culled by where its bones put its mesh, not by its object's position.
TEST(DrawListTest, SkinnedRenderersAreSeenWhereTheirBonesAreAndHandTheirBonesOver) {
    struct Case {
        const char* pose;
        Vec3 root;
        Vec3 upperBone;  // relative to the root
        Vec3 lowerBone;  // relative to the upper bone
        bool drawn;
    };
    // Positions add up along the chain, as no rotation or scale is set. In the second case the
    // root and upper bone are at z = -3 and the lower bone at -3 + 13 = 10, in view. In the third
    // the root is at 10, but both bones are at 10 - 20 = -10, so nothing may be drawn.
    const Case cases[] = {
        {"all in view", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, true},
        {"object behind the camera, one bone reaching into the view",
         {0, 0, -3},
         {0, 0, 0},
         {0, 0, 13},
         true},
        {"object in view, the bones carrying the mesh behind the camera",
         {0, 0, 10},
         {0, 0, -20},
         {0, 1, 0},
         false},
        {"object and bones behind the camera", {0, 0, -3}, {0, 0, 0}, {0, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pose);
        testing_support::TestContext context;
        auto* camera = GameObject::Create("Camera")->AddComponent<engine::Camera>();
        GameObject* root = GameObject::Create("Figure");
        root->transform()->SetPosition(c.root);
        GameObject* upper = GameObject::Create("Upper", root->transform());
        upper->transform()->SetLocalPosition(c.upperBone);
        GameObject* lower = GameObject::Create("Lower", upper->transform());
        lower->transform()->SetLocalPosition(c.lowerBone);
        auto* figure = root->AddComponent<engine::SkinnedMeshRenderer>();
        figure->SetSharedMesh(testing_support::TwoBoneMesh());
        figure->SetSharedMaterial(engine::Material::Create());
        // The order matters: upper is bone 0 and lower is bone 1, and the matrices are expected in
        // the same order.
        figure->bones = {upper->transform(), lower->transform()};

        engine::gl::DrawList list;
        list.Gather(*camera);
        // An assertion that ends the test, because `front()` below needs a non-empty list.
        ASSERT_EQ(list.opaque().size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            const engine::gl::SurfaceDraw& draw = list.opaque().front();
            // The only skinned draw, so its bones begin at the start of the list's matrix array.
            ASSERT_EQ(draw.firstBone, 0);
            ASSERT_EQ(list.boneMatrices().size(), 2u);
            EXPECT_EQ(list.boneMatrices()[0], upper->transform()->localToWorldMatrix());
            EXPECT_EQ(list.boneMatrices()[1], lower->transform()->localToWorldMatrix());
        } else {
            EXPECT_TRUE(list.boneMatrices().empty()) << "no bones kept for what is not drawn";
        }
    }
}

}  // namespace
