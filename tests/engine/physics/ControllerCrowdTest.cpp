#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "support/AllocationCounter.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using engine::CharacterController;
using engine::GameObject;
using engine::Vec3;

namespace {

// Walks its controller toward a point, with gravity, from FixedUpdate.
class Seeker : public engine::Component {
public:
    Vec3 target{0.0f};
    float speed = 3.0f;

    void FixedUpdate() override {
        auto* controller = GetComponent<CharacterController>();
        const float step = engine::Time::deltaTime();
        Vec3 flat = target - transform()->position();
        flat.y = 0.0f;
        const Vec3 along = glm::length(flat) > 0.05f ? glm::normalize(flat) * speed : Vec3(0.0f);
        controller->Move((along - Vec3(0, 2.0f, 0)) * step);
    }
};

Seeker* AddSeeker(const Vec3& position, const Vec3& target) {
    GameObject* object = GameObject::Create("seeker");
    object->transform()->SetPosition(position);
    auto* controller = object->AddComponent<CharacterController>();
    controller->SetRadius(0.3f);
    controller->SetHeight(1.8f);
    controller->SetCenter({0, 0.9f, 0});
    auto* seeker = object->AddComponent<Seeker>();
    seeker->target = target;
    return seeker;
}

// A road 40 wide, from z = -100 to 100, so that crowds cross the grid's negative cells too.
void AddRoad() {
    GameObject* road = GameObject::Create("road");
    road->transform()->SetPosition({0, 0, -100});
    road->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        physics_testing::MakeRoadMesh(40, 200, 40, 200));
}

TEST(ControllerCrowdTest, AThousandWalkingOnTheRoadAllocateNothingInASteadyFrame) {
    testing_support::TestContext context;
    AddRoad();
    std::vector<Seeker*> crowd;
    for (int i = 0; i < 1000; ++i) {
        const Vec3 at(-15.0f + 1.2f * static_cast<float>(i % 25), 0.05f,
                      -40.0f + 1.2f * static_cast<float>(i / 25));
        crowd.push_back(AddSeeker(at, at + Vec3(0, 0, 100)));
    }
    // Land and walk until every scratch list and pool has its size.
    context.Simulate(1.0f);
    const std::uint64_t heapBefore = engine::Physics::heapAllocations();
    testing_support::AllocationCounter allocations;
    context.Simulate(0.5f);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(engine::Physics::heapAllocations() - heapBefore, 0u);

    int grounded = 0;
    for (Seeker* seeker : crowd) {
        grounded += seeker->GetComponent<CharacterController>()->isGrounded() ? 1 : 0;
    }
    EXPECT_EQ(grounded, 1000);
    EXPECT_NEAR(crowd.front()->transform()->position().z, -40.0f + 1.5f * 3.0f, 0.2f);
}

// Controllers meeting head-on across cell borders and the origin push each other aside rather
// than pass through: each keeps two radii from every other.
TEST(ControllerCrowdTest, CrowdsCrossingEachOtherKeepApart) {
    testing_support::TestContext context;
    AddRoad();
    std::vector<Seeker*> crowd;
    for (int i = 0; i < 40; ++i) {
        const float x = -6.0f + 1.5f * static_cast<float>(i % 8);
        const float z = 1.5f * static_cast<float>(i / 8);
        crowd.push_back(AddSeeker({x, 0.05f, -4.0f - z}, {x + 0.2f, 0, 8.0f}));
        crowd.push_back(AddSeeker({x + 0.2f, 0.05f, 4.0f + z}, {x, 0, -8.0f}));
    }
    float closest = 1e9f;
    for (int frame = 0; frame < 150; ++frame) {
        context.Simulate(engine::Time::fixedDeltaTime());
        for (std::size_t a = 0; a < crowd.size(); ++a) {
            for (std::size_t b = a + 1; b < crowd.size(); ++b) {
                Vec3 apart = crowd[a]->transform()->position() - crowd[b]->transform()->position();
                apart.y = 0.0f;
                closest = std::min(closest, glm::length(apart));
            }
        }
    }
    EXPECT_GT(closest, 2.0f * 0.3f - 0.01f);
    // They got past each other's starting rows rather than stalling at the first touch.
    int crossed = 0;
    for (std::size_t i = 0; i < crowd.size(); i += 2) {
        crossed += crowd[i]->transform()->position().z > 0.0f ? 1 : 0;
    }
    EXPECT_GT(crossed, 0);
}

}  // namespace
