/*
 * Drops copies of the humanoid ragdoll template onto flat ground and checks that they fall, stay
 * in one piece and come to rest. The first test loads the template once and hands it to
 * FallAndRest for each push, which instantiates a copy, records where its joints meet, switches it
 * to ragdoll and watches the joints on every frame. The second test gives a copy a running clip
 * and compares how far a thigh swings before and after the switch. In both, at least one frame
 * must pass before the switch so that start-up has found the bones.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "support/CharacterAnimator.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;

namespace {

// Climbs three levels from this source's directory, tests/game/ragdoll, to the directory that
// holds content.
std::filesystem::path TemplateFile() {
    return std::filesystem::path(__FILE__).parent_path() /
           "../../../content/templates/humanoid-ragdoll.stage.json";
}

// Where a joint's anchor sits in its connected body's frame, to see whether the joint held.
struct JointCheck {
    const engine::CharacterJoint* joint;
    // Captured once, before the ragdoll is let go. It stays fixed in the parent's frame, so it
    // moves with the parent and not with the child.
    Vec3 anchorOnParent;

    // Takes both points to world space and measures between them. Right after capture the result
    // is about zero, since both describe the same point; it grows only when the two bones drift
    // apart at the joint.
    float Gap() const {
        const Vec3 onChild = joint->transform()->TransformPoint(joint->anchor());
        const Vec3 onParent = joint->connectedBody()->transform()->TransformPoint(anchorOnParent);
        return glm::length(onChild - onParent);
    }
};

// Returns void because the ASSERT macros leave the function with a plain return.
void FallAndRest(const GameObject& original, const Vec3& push,
                 testing_support::TestContext& context) {
    GameObject* copy =
        engine::Instantiate(original, nullptr, {0, 0.3f, 0}, engine::math::FromEuler({0, 30, 0}));
    ASSERT_NE(copy, nullptr);
    context.Step();

    auto* ragdoll = copy->GetComponent<game::AnimationToRagdoll>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_NE(ragdoll->pelvis.get(), nullptr);
    EXPECT_EQ(ragdoll->pelvis->transform()->parent(), copy->transform()) << "points into the copy";
    const std::vector<Rigidbody*> bones = copy->GetComponentsInChildren<Rigidbody>();
    EXPECT_EQ(bones.size(), 13u);
    float mass = 0.0f;
    for (const Rigidbody* bone : bones) {
        EXPECT_TRUE(bone->isKinematic()) << bone->gameObject()->name();
        mass += bone->mass();
    }
    // Allows a total of 68 to 72 over all bones, so small changes to single masses pass.
    EXPECT_NEAR(mass, 70.0f, 2.0f);

    std::vector<JointCheck> joints;
    for (const auto* joint : copy->GetComponentsInChildren<engine::CharacterJoint>()) {
        ASSERT_NE(joint->connectedBody(), nullptr) << joint->gameObject()->name();
        // The anchor goes from the child's frame to the world and from there into the parent's.
        // This happens while the bones are still kinematic, so the stored point reflects the
        // unstrained pose.
        const Vec3 anchor = joint->transform()->TransformPoint(joint->anchor());
        joints.push_back(
            {joint, joint->connectedBody()->transform()->InverseTransformPoint(anchor)});
    }
    // One joint fewer than bones, 12 for 13: one bone has no joint and each of the others has one
    // of its own.
    EXPECT_EQ(joints.size(), bones.size() - 1);

    ragdoll->SetIsRagdoll(true);
    // Comes after the switch, because a kinematic rigidbody doesn't respond to forces.
    ragdoll->pelvis->AddForce(push, engine::ForceMode::Impulse);
    const float bodyLength = 1.8f;
    for (int frame = 0; frame < 240; ++frame) {
        context.Step();
        for (const JointCheck& check : joints) {
            // Checked on every frame, not just at the end, so a joint that tears and snaps back is
            // still caught. ASSERT stops at the first bad frame instead of reporting hundreds.
            ASSERT_LT(check.Gap(), 0.1f)
                << check.joint->gameObject()->name() << ", frame " << frame;
        }
    }
    const Vec3 pelvis = ragdoll->pelvis->transform()->position();
    EXPECT_LT(pelvis.y, 0.4f) << "lying down";
    for (const Rigidbody* bone : bones) {
        const Vec3 at = bone->transform()->position();
        // At rest means slower than 0.1, within one body length of the pelvis, and with the bone's
        // origin above the ground's top at 0.
        EXPECT_LT(glm::length(bone->velocity()), 0.1f) << bone->gameObject()->name();
        EXPECT_LT(glm::length(at - pelvis), bodyLength) << bone->gameObject()->name();
        EXPECT_GT(at.y, 0.0f) << bone->gameObject()->name() << " sank into the ground";
    }
    engine::Destroy(copy);
    context.Step();
}

TEST(HumanoidRagdollTemplateTest, CollapsesOntoTheGroundAndStaysTogether) {
    testing_support::TestContext context;
    game::RegisterGameComponents();
    const engine::StageLoadResult stage = engine::LoadStage(TemplateFile());
    ASSERT_TRUE(stage.ok()) << stage.Report();
    const GameObject* original = stage.FindTemplate("HumanoidRagdoll");
    ASSERT_NE(original, nullptr);

    GameObject* ground = GameObject::Create("Ground");
    // A box of height 1 centred at -0.5 has its top at exactly 0, the level the height checks rely
    // on.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});

    // A standing body only falls when it is pushed over: forwards, backwards and sideways.
    for (const Vec3 push : {Vec3{0, 0, 60}, Vec3{0, 0, -60}, Vec3{60, 0, 0}, Vec3{-40, 0, 40}}) {
        SCOPED_TRACE(testing::Message() << "push " << push.x << ", " << push.z);
        // The pushes share this context and ground. Each gets a fresh copy, destroyed at the end
        // of the call, so one fall doesn't get in the way of the next.
        FallAndRest(*original, push, context);
    }
}

// The clip poses the bones while the body runs; once it is a ragdoll physics alone moves them.
TEST(HumanoidRagdollTemplateTest, ARunningBodyTurnedRagdollFollowsPhysicsInsteadOfItsClip) {
    testing_support::TestContext context;
    game::RegisterGameComponents();
    const engine::StageLoadResult stage = engine::LoadStage(TemplateFile());
    ASSERT_TRUE(stage.ok()) << stage.Report();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    GameObject* body = engine::Instantiate(*stage.FindTemplate("HumanoidRagdoll"));
    auto* animator = body->GetComponent<engine::Animator>();
    animator->SetController(testing_support::MakeCharacterAnimatorController());
    animator->SetBool("isRunning", true);
    const engine::Transform* thigh = body->transform()->Find("Pelvis/LeftUpperLeg");
    ASSERT_NE(thigh, nullptr);
    // The most the thigh turns against the pelvis in a quarter of the run's stride, over a
    // whole stride.
    const auto swing = [&] {
        float most = 0.0f;
        // Four quarters of 12 frames make a stride of 48 frames. Calling this therefore also
        // advances the game by that much.
        for (int quarter = 0; quarter < 4; ++quarter) {
            const engine::Quat before = thigh->localRotation();
            context.Step(12);
            // The dot product of two unit quaternions is the cosine of half the angle between
            // them. The absolute value is needed because q and -q are the same rotation, and the
            // cap at 1 keeps rounding from giving acos a value outside its domain. For example,
            // 0.5 gives 60 degrees, doubled to 120.
            const float cosHalf =
                std::min(1.0f, std::abs(glm::dot(before, thigh->localRotation())));
            most = std::max(most, glm::degrees(2.0f * std::acos(cosHalf)));
        }
        return most;
    };
    context.Step(30);
    // Shows that the clip really moves the thigh. Without this, the small swing after the fall
    // would prove nothing.
    EXPECT_GT(swing(), 40.0f) << "running";

    auto* ragdoll = body->GetComponent<game::AnimationToRagdoll>();
    ragdoll->SetIsRagdoll(true);
    ragdoll->pelvis->AddForce({0, 0, 60}, engine::ForceMode::Impulse);
    // Leaves time to fall and settle first, as the swing measured next has to come from a body at
    // rest.
    context.Step(240);
    EXPECT_LT(ragdoll->pelvis->transform()->position().y, 0.4f) << "lying down";
    EXPECT_LT(swing(), 2.0f) << "lying still, whatever the clip says";
}

}  // namespace
