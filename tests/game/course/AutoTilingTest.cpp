/*
 * Runs AutoTiling on small one-object scenes and checks the texture tiling it writes and the
 * material it leaves on the renderer. The fixture builds an object with mesh, renderer and source
 * material; a step of the test context then lets the component put a working material in place and
 * tile it from scale, mesh size and texture aspect. The parameterised suite covers the arithmetic,
 * the other tests when the working material is retiled, when it is given up and when the source
 * returns. Results are read from the renderer, so a test steps first unless it calls
 * UpdateMaterial itself.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture2D.h"
#include "game/course/AutoTiling.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>

using engine::GameObject;
using engine::Material;
using engine::Vec2;
using engine::Vec3;
using game::AutoTiling;
using Axis = AutoTiling::RepeatAxis;

namespace {

// The source material's own tiling, which the working copy starts from.
const Vec2 kSourceTiling{0.5f, 0.25f};

// The three pointers follow the latest AddTiled call. A second call repoints them and leaves the
// earlier object in the scene, so a looping test finishes its checks on one object before it
// builds the next.
class AutoTilingTest : public ::testing::Test {
protected:
    // A mesh on a renderer with a `name`d material showing a w × h texture (none for 0 × 0).
    AutoTiling* AddTiled(engine::Mesh* mesh, const Vec3& scale, int width, int height,
                         const std::string& name = "Brick") {
        object_ = GameObject::Create("Wall");
        object_->transform()->SetLocalScale(scale);
        object_->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        renderer_ = object_->AddComponent<engine::MeshRenderer>();
        source_ = Material::Create();
        source_->SetName(name);
        source_->SetMainTextureScale(kSourceTiling);
        // The width alone decides whether there is a texture; the height is not looked at.
        if (width > 0) {
            source_->SetMainTexture(engine::Texture2D::Create(width, height));
        }
        renderer_->SetSharedMaterial(source_);
        // Added last, so that the mesh, the renderer and the material are already in place for the
        // component.
        return object_->AddComponent<AutoTiling>();
    }
    AutoTiling* AddTiledCube(const Vec3& scale = {4, 1, 1}) {
        return AddTiled(engine::primitives::CreateBox(), scale, 64, 64);
    }
    // Reads through the renderer, so it shows the working copy while tiling is on and the source
    // once that is back. The renderer must have a material when this is called.
    Vec2 Tiling() const { return renderer_->sharedMaterial()->mainTextureScale(); }

    testing_support::TestContext context_;
    GameObject* object_ = nullptr;
    engine::MeshRenderer* renderer_ = nullptr;
    Material* source_ = nullptr;
};

// One row of the rule table. `name` also becomes part of the test's name, so it has to be unique
// and alphanumeric.
struct TilingCase {
    const char* name;
    bool plane;  // a 10 × 10 plane, else a unit cube
    Vec3 scale;
    int textureWidth;
    int textureHeight;
    Axis axis;
    float repeatCount;
    Vec2 expected;
};

class TilingRuleTest : public AutoTilingTest, public ::testing::WithParamInterface<TilingCase> {};

TEST_P(TilingRuleTest, RepeatsAlongTheStretchedAxisAtTheTexturesAspect) {
    const TilingCase& c = GetParam();
    engine::Mesh* mesh =
        c.plane ? engine::primitives::CreatePlane(10, 10, 1) : engine::primitives::CreateBox();
    AutoTiling* tiling = AddTiled(mesh, c.scale, c.textureWidth, c.textureHeight);
    tiling->repeatAxis = c.axis;
    tiling->repeatCount = c.repeatCount;
    // The rule and the count are set before this step because the first tiling happens in it.
    context_.Step();
    // Holds for the rows that leave the tiling alone too: the component has started up, and only
    // the rule found nothing to apply.
    ASSERT_TRUE(tiling->IsInitialized());
    EXPECT_NEAR(Tiling().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(Tiling().y, c.expected.y, 1e-4f);
}

// X gives size x over size z times the texture's height over width: the plane row has 10 / 30 *
// 256 / 512 = 1/6. Z gives z over x times width over height: 4 / 1 * 256 / 512 = 2. The repeated
// rules fix one component at the count and derive the other: three repeats along X on a 2 by 4
// face with a 128 × 64 texture need 3 * (4 / 2) * (128 / 64) = 12 along Z. A zero size, a missing
// texture or a count of zero or less leaves the source's tiling.
INSTANTIATE_TEST_SUITE_P(
    Rules, TilingRuleTest,
    ::testing::Values(
        TilingCase{"X", false, {4, 1, 1}, 64, 64, Axis::X, 1, {4, 1}},
        TilingCase{"Y", false, {1, 3, 2}, 64, 64, Axis::Y, 1, {1, 3}},
        TilingCase{"Z", false, {1, 1, 4}, 64, 64, Axis::Z, 1, {1, 4}},
        TilingCase{"ZOnATallTexture", false, {1, 1, 4}, 256, 512, Axis::Z, 1, {1, 2}},
        TilingCase{
            "XOnAWideTextureOnAPlane", true, {1, 1, 3}, 512, 256, Axis::X, 1, {1.0f / 6.0f, 1}},
        TilingCase{"RepeatedX", false, {4, 1, 2}, 64, 64, Axis::XZ_RepeatedX, 2, {2, 1}},
        TilingCase{"RepeatedZ", false, {4, 1, 2}, 64, 64, Axis::XZ_RepeatedZ, 2, {4, 2}},
        TilingCase{
            "RepeatedXOnAWideTexture", false, {2, 1, 4}, 128, 64, Axis::XZ_RepeatedX, 3, {3, 12}},
        TilingCase{
            "NoRepeatsLeavesIt", false, {4, 1, 2}, 64, 64, Axis::XZ_RepeatedX, 0, kSourceTiling},
        TilingCase{"NegativeRepeatsLeaveIt",
                   false,
                   {4, 1, 2},
                   64,
                   64,
                   Axis::XZ_RepeatedZ,
                   -1,
                   kSourceTiling},
        TilingCase{"AFlatAxisLeavesIt", false, {4, 1, 0}, 64, 64, Axis::X, 1, kSourceTiling},
        TilingCase{"NoTextureLeavesIt", false, {4, 1, 1}, 0, 0, Axis::X, 1, kSourceTiling},
        TilingCase{
            "AnUnknownRuleIsOneByOne", false, {4, 1, 1}, 64, 64, static_cast<Axis>(7), 1, {1, 1}}),
    [](const ::testing::TestParamInfo<TilingCase>& info) { return info.param.name; });

TEST_F(AutoTilingTest, TheWorkingCopyIsANewMaterialUnlessTheSourceIsAClone) {
    for (const char* name : {"Brick", "Brick_clone"}) {
        SCOPED_TRACE(name);
        AutoTiling* tiling = AddTiled(engine::primitives::CreateBox(), {4, 1, 1}, 64, 64, name);
        context_.Step();
        Material* working = tiling->WorkingMaterial();
        ASSERT_NE(working, nullptr);
        EXPECT_EQ(renderer_->sharedMaterial(), working);
        // Both sides are booleans: "Brick" must get a different material, "Brick_clone" must keep
        // its own.
        EXPECT_EQ(working == source_, std::string(name) == "Brick_clone");
        EXPECT_EQ(working->name(), name);
        EXPECT_EQ(working->mainTexture(), source_->mainTexture());
        EXPECT_EQ(working->hideFlags(), engine::HideFlags::NotEditable);
        EXPECT_EQ(working->mainTextureScale(), Vec2(4, 1));
        // A clone is tiled in place, so its old tiling survives only when the working copy is a
        // separate material.
        if (working != source_) {
            EXPECT_EQ(source_->mainTextureScale(), kSourceTiling) << "the source is untouched";
        }
    }
}

// The changes build on each other. Moving and turning leave the scale at {4, 1, 1}, so the tiling
// is recomputed to the same 4 / 1; the two scale changes then give 8 / 2 = 4 and 1 / 0.5 = 2.
TEST_F(AutoTilingTest, RetilesInTheFrameAfterATransformChangeAndOnlyThen) {
    struct Change {
        const char* name;
        void (*apply)(engine::Transform*);
        Vec2 expected;
    };
    const Change changes[] = {
        {"move",
         [](engine::Transform* t) {
             t->SetPosition({0, 0, 9});
         },
         {4, 1}},
        {"rotate",
         [](engine::Transform* t) {
             t->SetEulerAngles({0, 30, 0});
         },
         {4, 1}},
        {"scale",
         [](engine::Transform* t) {
             t->SetLocalScale({8, 1, 2});
         },
         {4, 1}},
        {"scale",
         [](engine::Transform* t) {
             t->SetLocalScale({1, 1, 0.5f});
         },
         {2, 1}},
    };
    AddTiledCube();
    context_.Step();
    Material* working = renderer_->sharedMaterial();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // A mark the tiling step would overwrite.
        working->SetMainTextureScale({-1, -1});
        context_.Step(3);
        EXPECT_EQ(Tiling(), Vec2(-1, -1)) << "frames without a change do no work";
        change.apply(object_->transform());
        context_.Step();
        EXPECT_EQ(Tiling(), change.expected);
    }
}

// The swap alone goes unnoticed, since a frame without a transform change does no tiling. The
// later scale change triggers the step that finds the foreign material.
TEST_F(AutoTilingTest, AMaterialReplacedFromOutsideBringsTheSourceBackAndEndsTiling) {
    AutoTiling* tiling = AddTiledCube();
    context_.Step();
    Material* other = Material::Create();
    renderer_->SetSharedMaterial(other);
    context_.Step();
    EXPECT_EQ(renderer_->sharedMaterial(), other) << "noticed at the next tiling step";

    object_->transform()->SetLocalScale({2, 1, 1});
    context_.Step();
    EXPECT_EQ(renderer_->sharedMaterial(), source_);
    EXPECT_FALSE(tiling->IsInitialized());
    object_->transform()->SetLocalScale({6, 1, 1});
    context_.Step(3);
    EXPECT_EQ(renderer_->sharedMaterial(), source_) << "tiling stays off";
    EXPECT_FALSE(tiling->IsInitialized());
    EXPECT_EQ(source_->mainTextureScale(), kSourceTiling);
}

TEST_F(AutoTilingTest, UpdateMaterialKeepsTheWorkingCopyAndRefusesAnyOther) {
    AutoTiling* tiling = AddTiledCube();
    context_.Step();
    Material* working = tiling->WorkingMaterial();
    object_->transform()->SetLocalScale({3, 1, 1});
    tiling->UpdateMaterial(working);
    EXPECT_EQ(Tiling(), Vec2(3, 1)) << "tiled at once";
    EXPECT_TRUE(tiling->IsInitialized());

    tiling->UpdateMaterial(Material::Create());
    EXPECT_EQ(renderer_->sharedMaterial(), source_);
    EXPECT_FALSE(tiling->IsInitialized());
}

TEST_F(AutoTilingTest, DestroyingTheComponentPutsTheSourceBack) {
    AutoTiling* tiling = AddTiledCube();
    context_.Step();
    // Without this the final check would also pass if no working copy had ever been put on.
    ASSERT_NE(renderer_->sharedMaterial(), source_);
    engine::Destroy(tiling);
    context_.Step();
    EXPECT_EQ(renderer_->sharedMaterial(), source_);
}

TEST_F(AutoTilingTest, AMaterialArrivingLaterIsTakenUpUnlessTheRendererIsNotEditable) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "not editable" : "editable");
        AutoTiling* tiling = AddTiledCube();
        // Cleared before the first step, so the component starts up with no material to copy.
        renderer_->SetSharedMaterial(nullptr);
        context_.Step(2);
        EXPECT_FALSE(tiling->IsInitialized());
        if (locked) {
            renderer_->SetHideFlags(engine::HideFlags::NotEditable);
        }
        renderer_->SetSharedMaterial(source_);
        context_.Step(2);
        EXPECT_EQ(tiling->IsInitialized(), !locked);
        EXPECT_EQ(Tiling(), locked ? kSourceTiling : Vec2(4, 1));
    }
}

// Start-up succeeds and the working copy keeps the tiling it took from the source, because there
// is no mesh size to compute from.
TEST_F(AutoTilingTest, WithoutAMeshNothingIsTiled) {
    AutoTiling* tiling = AddTiled(nullptr, {4, 1, 1}, 64, 64);
    context_.Step(2);
    EXPECT_TRUE(tiling->IsInitialized());
    EXPECT_EQ(Tiling(), kSourceTiling);
}

}  // namespace
