#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameComponents.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "game/ragdoll/RagdollCollisionHandler.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>

using engine::GameObject;
using engine::Rigidbody;
using game::AnimationToRagdoll;

namespace {

// A character with a switch on its root (when asked) over a bone whose box is tagged `boneTag`,
// and a ball with the handler falling onto the bone. The ball hangs under a switch of its own,
// which started before the ball was made, so the ball is none of its bones and falls freely; a
// handler that switched its own side would switch that one.
struct Scene {
    AnimationToRagdoll* character = nullptr;
    AnimationToRagdoll* ballsOwn = nullptr;
};

Scene Build(const std::string& boneTag, bool characterHasSwitch,
            testing_support::TestContext& context) {
    Scene scene;
    GameObject* root = GameObject::Create("Character");
    if (characterHasSwitch) {
        scene.character = root->AddComponent<AnimationToRagdoll>();
        scene.character->disableCollidersWhenAnimating = false;
    }
    GameObject* hips = GameObject::Create("Hips", root->transform());
    GameObject* bone = GameObject::Create("Bone", hips->transform());
    bone->SetTag(boneTag);
    bone->transform()->SetPosition({0, 1, 0});
    bone->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
    bone->AddComponent<Rigidbody>()->SetIsKinematic(true);

    GameObject* thrower = GameObject::Create("Thrower");
    scene.ballsOwn = thrower->AddComponent<AnimationToRagdoll>();
    context.Step();
    GameObject* ball = GameObject::Create("Ball", thrower->transform());
    ball->transform()->SetPosition({0, 2, 0});
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<game::RagdollCollisionHandler>();
    return scene;
}

TEST(RagdollCollisionHandlerTest, OnlyAnObstacleWithASwitchAboveItIsKnockedOver) {
    struct Case {
        const char* name;
        const char* tag;
        bool characterHasSwitch;
        bool knocked;
    };
    for (const Case& c : {Case{"obstacle under a switch", "Obstacle", true, true},
                          Case{"tagged otherwise", "Zombie", true, false},
                          Case{"obstacle without a switch", "Obstacle", false, false}}) {
        SCOPED_TRACE(c.name);
        testing_support::TestContext context;
        game::RegisterGameComponents();
        Scene scene = Build(c.tag, c.characterHasSwitch, context);
        context.Simulate(1.0f);
        const engine::Transform* ball = scene.ballsOwn->transform()->Find("Ball");
        EXPECT_LT(ball->position().y, 1.5f) << "the ball landed";
        if (scene.character) {
            EXPECT_EQ(scene.character->IsRagdoll(), c.knocked);
        }
        EXPECT_FALSE(scene.ballsOwn->IsRagdoll()) << "the handler's own side stays as it is";
    }
}

}  // namespace
