/*
 * Checks layer naming and masks, the collision matrix, raycasts and collider bounds through the
 * static Physics interface. A TestContext must be alive before physics is touched, because names,
 * gravity and the matrix belong to the runtime it sets up and go with it. The raycast fixture
 * lines three boxes up along z on different layers, and its tests change one property at a time to
 * see which box answers. The mesh and bounds tests build their own objects.
 */
#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::LayerMask;
using engine::Physics;
using engine::RaycastHit;
using engine::Vec3;
using physics_testing::AddBox;
using testing_support::TestContext;

namespace {

TEST(LayersTest, NamesMasksAndTheCollisionMatrix) {
    TestContext context;
    EXPECT_EQ(Physics::NameToLayer("Default"), 0);
    EXPECT_EQ(Physics::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(Physics::NameToLayer("Road"), -1);
    EXPECT_EQ(Physics::LayerToName(40), "");

    Physics::SetLayerName(8, "Road");
    Physics::SetLayerName(9, "Zombie");
    EXPECT_EQ(Physics::NameToLayer("Road"), 8);
    EXPECT_EQ(Physics::LayerToName(9), "Zombie");
    // A name without a layer adds no bit, so "Nowhere" leaves the mask at 256 + 512 = 768.
    EXPECT_EQ(LayerMask::GetMask("Road", "Zombie", "Nowhere"), (1 << 8) | (1 << 9));
    EXPECT_EQ(Physics::kDefaultRaycastLayers & (1 << 2), 0);

    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    Physics::IgnoreLayerCollision(8, 9);
    // The pair is stored without order: ignoring (8, 9) must show when asked as (9, 8), and
    // clearing it in reverse must clear both.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Physics::IgnoreLayerCollision(9, 8, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
}

TEST(LayersTest, SettingsBelongToTheRuntime) {
    {
        TestContext context;
        EXPECT_EQ(Physics::gravity(), Vec3(0.0f, -9.81f, 0.0f));
        EXPECT_TRUE(Physics::queriesHitTriggers());
        Physics::SetLayerName(8, "Road");
        Physics::SetGravity({0.0f, -20.0f, 0.0f});
        EXPECT_EQ(Physics::gravity().y, -20.0f);
    }
    // The first context ended with its block, so the names and gravity set there must be gone
    // here.
    TestContext fresh;
    EXPECT_EQ(Physics::NameToLayer("Road"), -1);
    EXPECT_EQ(Physics::gravity().y, -9.81f);
}

class RaycastTest : public ::testing::Test {
protected:
    // The context member is constructed before SetUp runs, so these calls already have a runtime.
    // Unit boxes put the faces toward the origin at z 4.5 for near, 9.5 for far and 2.5 for
    // hidden.
    void SetUp() override {
        Physics::SetLayerName(8, "Road");
        near = AddBox("near", {0, 0, 5}, Vec3(1.0f));
        far = AddBox("far", {0, 0, 10}, Vec3(1.0f));
        far->gameObject()->SetLayer(8);
        hidden = AddBox("hidden", {0, 0, 3}, Vec3(1.0f));
        hidden->gameObject()->SetLayer(Physics::kIgnoreRaycastLayer);
    }

    TestContext context;
    engine::BoxCollider* near = nullptr;
    engine::BoxCollider* far = nullptr;
    engine::BoxCollider* hidden = nullptr;
};

TEST_F(RaycastTest, NearestHitOnTheMaskedLayers) {
    RaycastHit hit;
    // The direction has length 2, yet the distance comes back as 4.5 in world units, so it is
    // normalised first. The hidden box is closer, but the default mask leaves its layer out.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_EQ(hit.transform(), near->transform());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity,
                                 LayerMask::GetMask("Road")));
    EXPECT_EQ(hit.collider, far);
    ASSERT_TRUE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::kAllLayers));
    EXPECT_EQ(hit.collider, hidden);

    // A reach of 4 ends before near's face at 4.5.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, hit));
    // A zero direction gives no ray and reports no hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
}

TEST_F(RaycastTest, AllHitsSortedByDistance) {
    // Cast from behind, the order turns round: the faces at z 10.5, 5.5 and 3.5 lie 9.5, 14.5 and
    // 16.5 away.
    const auto hits = Physics::RaycastAll({0, 0, 20}, {0, 0, -1}, 100.0f, Physics::kAllLayers);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, far);
    EXPECT_EQ(hits[1].collider, near);
    EXPECT_EQ(hits[2].collider, hidden);
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
}

TEST_F(RaycastTest, SeesTransformsWrittenSinceTheLastStep) {
    context.Step();
    near->transform()->SetPosition({0, 0, 2});
    RaycastHit hit;
    // No step runs between the write and the query, so the query itself must take up the new
    // position.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

    // A scaled box grows.
    near->transform()->SetLocalScale(Vec3(3.0f));
    // At scale 3 the half extent is 1.5, which brings the face from 1.5 to 2 - 1.5 = 0.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
}

TEST_F(RaycastTest, TriggersAreHitUnlessQueriesSkipThem) {
    near->SetIsTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, near);
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, far);
}

TEST_F(RaycastTest, DisabledCollidersAndInactiveObjectsAreNotHit) {
    near->SetEnabled(false);
    // Layer 0 is in the default mask, so only being inactive can now keep this box from being hit.
    hidden->gameObject()->SetLayer(0);
    hidden->gameObject()->SetActive(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, far);
}

TEST(MeshRaycastTest, HitsTheRoadFromAboveOnly) {
    TestContext context;
    engine::GameObject* road = engine::GameObject::Create("road");
    road->transform()->SetPosition({0, 1, 0});
    road->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        physics_testing::MakeRoadMesh(4, 20, 4, 20));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.3f, 5, 7.7f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
    // From below the ray meets the back of the triangles, which does not count as a hit.
    EXPECT_FALSE(Physics::Raycast({0.3f, -5, 7.7f}, {0, 1, 0}, hit));
    // The road spans x from -2 to 2, so 3 is past its edge.
    EXPECT_FALSE(Physics::Raycast({3.0f, 5, 7.7f}, {0, -1, 0}, hit));
}

TEST(MeshRaycastTest, ReassigningTheMeshPicksUpItsChanges) {
    TestContext context;
    engine::Mesh* mesh = physics_testing::MakeRoadMesh(4, 20, 1, 1);
    auto* collider = engine::GameObject::Create("road")->AddComponent<engine::MeshCollider>();
    collider->SetSharedMesh(mesh);
    std::vector<Vec3> raised = mesh->vertices();
    for (Vec3& v : raised) {
        v.y = 2.0f;
    }
    mesh->SetVertices(raised);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit));
    // Editing the mesh alone leaves the collider at the old height; assigning it again, even the
    // same pointer, rebuilds the shape.
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    collider->SetSharedMesh(mesh);
    ASSERT_TRUE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
}

TEST(ColliderBoundsTest, WorldBoundsFollowTheTransform) {
    TestContext context;
    engine::GameObject* object = engine::GameObject::Create("box");
    object->transform()->SetPosition({1, 2, 3});
    object->transform()->SetLocalScale({2, 1, 1});
    auto* box = object->AddComponent<engine::BoxCollider>();
    box->SetCenter({0.5f, 0, 0});
    box->SetSize({1, 2, 3});
    // The local centre is scaled before it is moved: 0.5 * 2 + 1 = 2 on x. The size scales
    // likewise, 1 * 2 = 2.
    EXPECT_EQ(box->bounds().center, Vec3(2, 2, 3));
    EXPECT_EQ(box->bounds().size(), Vec3(2, 2, 3));

    auto* capsule = engine::GameObject::Create("capsule")->AddComponent<engine::CapsuleCollider>();
    // Direction 0 lays the capsule along x, and the height of 4 includes its round ends.
    capsule->SetDirection(0);
    capsule->SetHeight(4.0f);
    EXPECT_EQ(capsule->bounds().size(), Vec3(4, 1, 1));
}

}  // namespace
