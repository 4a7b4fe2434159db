#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;
using testing_support::TestContext;

namespace {

// A horizontal chain of capsules along x, each jointed to the one before at their shared end.
std::vector<Rigidbody*> MakeChain(int links, float swing) {
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < links; ++i) {
        GameObject* link = GameObject::Create("link" + std::to_string(i));
        link->transform()->SetPosition({static_cast<float>(i), 2.0f, 0});
        auto* capsule = link->AddComponent<engine::CapsuleCollider>();
        capsule->SetDirection(0);
        capsule->SetRadius(0.15f);
        capsule->SetHeight(0.9f);
        auto* body = link->AddComponent<Rigidbody>();
        if (!bodies.empty()) {
            auto* joint = link->AddComponent<engine::CharacterJoint>();
            joint->SetAnchor({-0.5f, 0, 0});
            joint->SetSwing1Limit(swing);
            joint->SetSwing2Limit(swing);
            joint->SetLowTwistLimit(-10.0f);
            joint->SetHighTwistLimit(10.0f);
            joint->SetConnectedBody(bodies.back());
        }
        bodies.push_back(body);
    }
    return bodies;
}

TEST(CharacterJointTest, AChainFallsStaysWithinItsLimitsAndComesToRest) {
    TestContext context;
    physics_testing::AddBox("ground", {2, -0.5f, 0}, {20, 1, 20});
    // A block under the middle makes the chain drape over it, bending every joint.
    physics_testing::AddBox("block", {2, 0.5f, 0}, {0.6f, 1, 4});
    const float swing = 30.0f;
    std::vector<Rigidbody*> chain = MakeChain(5, swing);
    EXPECT_EQ(chain[1]->GetComponent<engine::CharacterJoint>()->highTwistLimit(), 10.0f);

    float largestBend = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
        context.Step();
        for (std::size_t i = 1; i < chain.size(); ++i) {
            const Vec3 previous = chain[i - 1]->transform()->right();
            const Vec3 current = chain[i]->transform()->right();
            largestBend = std::max(largestBend, engine::math::Angle(previous, current));
            // The joint holds the links together at the anchor.
            const Vec3 end = chain[i - 1]->transform()->TransformPoint({0.5f, 0, 0});
            const Vec3 start = chain[i]->transform()->TransformPoint({-0.5f, 0, 0});
            ASSERT_LT(glm::length(end - start), 0.1f) << "link " << i << " frame " << frame;
        }
    }
    float restBend = 0.0f;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        restBend = std::max(restBend, engine::math::Angle(chain[i - 1]->transform()->right(),
                                                          chain[i]->transform()->right()));
    }
    // Draped over the block the joints rest against their swing limit; Bullet's limits give a
    // little on impact, never a free swing.
    EXPECT_GT(restBend, 0.8f * swing);
    EXPECT_LT(restBend, swing + 2.0f);
    EXPECT_LT(largestBend, swing + 12.0f);
    for (Rigidbody* body : chain) {
        EXPECT_LT(glm::length(body->velocity()), 0.05f);
        EXPECT_LT(body->transform()->position().y, 1.2f);
    }
}

TEST(CharacterJointTest, LosingABodyDropsTheJointSafely) {
    TestContext context;
    std::vector<Rigidbody*> chain = MakeChain(3, 20.0f);
    context.Step(10);
    chain[1]->gameObject()->DestroyImmediate();
    context.Step(30);
    // The last link's joint holds nothing now (not the world either): it falls freely.
    EXPECT_EQ(chain[2]->GetComponent<engine::CharacterJoint>()->connectedBody(), nullptr);
    EXPECT_LT(chain[2]->transform()->position().y, 1.0f);
}

}  // namespace
