/*
 * Drives the scene managers through EventManager and reads the outcome from component state. A
 * small recording subclass shows when phase events reach the overrides, and FinaleScene supplies a
 * stage in which the finish event and the hit on the boss can be raised. A finale test usually
 * adds a boss, which also hands it to the manager, then raises an event and checks the player's
 * destinations, the cameras, the fence, the ragdoll or the confetti. Handlers run inside
 * TriggerEvent, so their direct effects are checked without a step, while the confetti needs game
 * time to pass.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rig/CameraRig.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/course/ClosureTrick.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "game/zombie/RunSceneManagerBase.h"
#include "game/zombie/ZombieFollowerGenerator.h"
#include "game/zombie/ZombiePlayerController.h"
#include "game/zombie/ZombieStageSceneManager.h"
#include "support/CharacterAnimator.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;
using game::EventManager;
using game::ZombieStageSceneManager;
namespace EventNames = game::EventNames;

namespace {

// Writes the phase handlers it hears to `heard`.
class RecordingSceneManager : public game::RunSceneManagerBase {
public:
    std::vector<std::string> heard;

protected:
    void OnFinished() override { heard.emplace_back("OnFinished"); }
    void OnBonusStageStarted() override { heard.emplace_back("OnBonusStageStarted"); }
    void OnStageBonusEnded() override { heard.emplace_back("OnStageBonusEnded"); }
};

// Raises the events in the order that the expected list in the test below spells out, because the
// vectors are compared element by element.
void TriggerThePhases() {
    EventManager::Instance()->TriggerEvent(EventNames::OnFinished);
    EventManager::Instance()->TriggerEvent(EventNames::OnBonusStageStarted);
    EventManager::Instance()->TriggerEvent(EventNames::OnStageBonusEnded);
}

TEST(RunSceneManagerBaseTest, AsksForSixtyFramesAndHearsThePhasesOnlyWhileEnabled) {
    testing_support::TestContext context;
    // Clears the rate first, so the 60 read below can only come from adding the manager. No step
    // runs in between, so the rate has to be set during AddComponent.
    engine::Application::SetTargetFrameRate(-1);
    auto* manager = GameObject::Create("Scene Manager")->AddComponent<RecordingSceneManager>();
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);

    TriggerThePhases();
    const std::vector<std::string> once{"OnFinished", "OnBonusStageStarted", "OnStageBonusEnded"};
    EXPECT_EQ(manager->heard, once) << "the subscriptions reach the overrides";

    manager->SetEnabled(false);
    TriggerThePhases();
    EXPECT_EQ(manager->heard, once) << "nothing is heard while disabled";

    manager->SetEnabled(true);
    TriggerThePhases();
    // Three entries from before plus three new ones make 6. A subscription doubled by enabling
    // again would give 9, and a lost one 3.
    EXPECT_EQ(manager->heard.size(), 6u) << "enabled again, each phase is heard once";
    // The frame rate is an application-wide setting, so it is put back for whatever test runs next
    // in this process.
    engine::Application::SetTargetFrameRate(-1);
}

// A runtime of its own with a floor, a zombie player at the origin, three virtual cameras, a
// fence of two panels, inactive confetti and the manager (cameras 0 and 1 listed).
class FinaleScene {
public:
    FinaleScene() {
        GameObject* floor = GameObject::Create("Floor");
        // Centred at y = -0.5 with a height of 1, the floor has its top face at y = 0, the height
        // at which bosses are placed.
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});

        GameObject* runner = GameObject::Create("Player");
        runner->AddComponent<engine::CharacterController>();
        // A trigger reports overlaps without solid contact, so the capsule does not block anything
        // next to the CharacterController.
        runner->AddComponent<engine::CapsuleCollider>()->SetIsTrigger(true);
        runner->AddComponent<game::ZombieFollowerGenerator>();
        player = runner->AddComponent<game::ZombiePlayerController>();

        for (const char* name : {"Camera 0", "Camera 1", "Camera 2"}) {
            cameras.push_back(GameObject::Create(name)->AddComponent<engine::VirtualCamera>());
        }

        GameObject* frame = GameObject::Create("Fence");
        fence = frame->AddComponent<game::FenceTrick>();
        for (float x : {-3.0f, 3.0f}) {
            GameObject* panel = GameObject::Create("Panel", frame->transform());
            panel->transform()->SetLocalPosition({x, 0, 0});
            panel->AddComponent<engine::BoxCollider>();
            auto* body = panel->AddComponent<Rigidbody>();
            // Kinematic bodies are moved by code and ignore forces, so the panels stay put until
            // the trick moves them.
            body->SetIsKinematic(true);
            fence->obstacles.emplace_back(body);
        }
        fence->closeDeltaX = 2.0f;
        fence->closeDuration = 0.5f;

        confetti = GameObject::Create("Confetti");
        confetti->SetActive(false);

        manager = GameObject::Create("Scene Manager")->AddComponent<ZombieStageSceneManager>();
        // Camera 2 is left out on purpose: the tests use it to show that an unlisted camera is not
        // touched.
        manager->virtualCameras = {cameras[0], cameras[1]};
        manager->finishFenceTrick = fence;
        manager->confetti = confetti;
        manager->zombieHitForce = {0, 0, 24};
    }

    // A boss root with an animator and the ragdoll switch; with a pelvis, a 12 kg box standing
    // on the floor.
    game::AnimationToRagdoll* AddBoss(const Vec3& position, const Vec3& euler, bool withPelvis) {
        GameObject* boss = GameObject::Create("Boss");
        boss->transform()->SetPosition(position);
        boss->transform()->SetEulerAngles(euler);
        boss->AddComponent<engine::Animator>()->SetController(
            testing_support::MakeCharacterAnimatorController());
        auto* ragdoll = boss->AddComponent<game::AnimationToRagdoll>();
        if (withPelvis) {
            GameObject* pelvis = GameObject::Create("Pelvis", boss->transform());
            pelvis->transform()->SetLocalPosition({0, 0.5f, 0});
            pelvis->AddComponent<engine::BoxCollider>();
            auto* body = pelvis->AddComponent<Rigidbody>();
            body->SetMass(12.0f);
            ragdoll->pelvis = body;
        }
        manager->bossZombie = boss->transform();
        context.Step(2);
        return ragdoll;
    }

    void Hit() { EventManager::Instance()->TriggerEvent(EventNames::OnHitBossZombie); }

    // Steps until the confetti is active; the game time it was first seen active, if ever.
    std::optional<double> WaitForConfetti(float seconds) {
        const double end = engine::Time::timeAsDouble() + seconds;
        while (engine::Time::timeAsDouble() < end) {
            context.Step();
            if (confetti->activeSelf()) {
                return engine::Time::timeAsDouble();
            }
        }
        return std::nullopt;
    }

    // Members are constructed before the constructor body runs, so the runtime exists before the
    // first GameObject is created. The raw pointers below do not own their objects and are of use
    // only while this context lives.
    testing_support::TestContext context;
    game::ZombiePlayerController* player = nullptr;
    std::vector<engine::VirtualCamera*> cameras;
    game::FenceTrick* fence = nullptr;
    GameObject* confetti = nullptr;
    ZombieStageSceneManager* manager = nullptr;
};

// FinaleScene is kept apart from the gtest fixture so that the landing test can build a new one
// for each of its cases.
class ZombieStageSceneManagerTest : public ::testing::Test, public FinaleScene {};

TEST_F(ZombieStageSceneManagerTest, TheFinishClosesTheFenceHandsOverTheViewAndSendsThePlayer) {
    struct Case {
        Vec3 bossPosition;
        Vec3 bossEuler;
        Vec3 bossScale;
        Vec3 offset;
        Vec3 approach;
        Vec3 attack;
    };
    // Turned a quarter round, the boss faces +x: its +z offset points along world +x and its +x
    // offset along world -z; its scale does not stretch the points.
    for (const Case& c :
         {Case{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 2}, {0, 0, 3.5f}, {0, 0, 2}},
          Case{{5, 0, 0}, {0, 90, 0}, {2, 2, 2}, {1, 0, 2}, {8.5f, 0, -1}, {7, 0, -1}}}) {
        SCOPED_TRACE(testing::Message() << "boss at " << c.bossPosition.x);
        AddBoss(c.bossPosition, c.bossEuler, false);
        manager->bossZombie->SetLocalScale(c.bossScale);
        manager->attackZombiePositionOffset = c.offset;
        EventManager::Instance()->TriggerEvent(EventNames::OnFinished);

        const std::vector<Vec3> destinations = player->Destinations();
        // Also holds on the second pass, so points from the first finish must not pile up in the
        // list. The assert guards the two index reads below.
        ASSERT_EQ(destinations.size(), 2u);
        testing_support::ExpectNear(destinations[0], c.approach, 1e-4f);
        testing_support::ExpectNear(destinations[1], c.attack, 1e-4f);
    }
    EXPECT_EQ(fence->CurrentState(), game::ClosureTrick::State::BeingClosed);
    EXPECT_FALSE(cameras[0]->enabled());
    EXPECT_TRUE(cameras[1]->enabled()) << "camera 1 waits for the kick";
    EXPECT_TRUE(cameras[2]->enabled());
}

TEST_F(ZombieStageSceneManagerTest, MissingReferencesAreSkipped) {
    manager->finishFenceTrick = nullptr;
    // One null entry covers two cases at once: index 0 holds an empty reference, and index 1,
    // which a hit would switch off, is past the end of the list.
    manager->virtualCameras = {engine::Ref<engine::VirtualCamera>()};
    manager->confetti = nullptr;
    context.Step();
    EventManager::Instance()->TriggerEvent(EventNames::OnFinished);
    EXPECT_TRUE(player->Destinations().empty()) << "no boss, no points";
    Hit();
    EXPECT_EQ(manager->BossZombiePelvis(), nullptr);
    EXPECT_EQ(fence->CurrentState(), game::ClosureTrick::State::Standby);
    for (engine::VirtualCamera* camera : cameras) {
        EXPECT_TRUE(camera->enabled());
    }
}

TEST_F(ZombieStageSceneManagerTest, ABossWithoutAPelvisFallsButIsNeitherPushedNorCelebrated) {
    game::AnimationToRagdoll* ragdoll = AddBoss({0, 0, 10}, {0, 180, 0}, false);
    const auto* animator = ragdoll->GetComponent<engine::Animator>();
    // Makes sure the parameter exists, so that the false read next is a real value and not the
    // result of an unknown name.
    ASSERT_TRUE(animator->HasParameter("isDead2"));
    EXPECT_FALSE(animator->GetBool("isDead2"));
    Hit();
    EXPECT_TRUE(animator->GetBool("isDead2"));
    EXPECT_TRUE(ragdoll->IsRagdoll());
    EXPECT_FALSE(cameras[1]->enabled());
    EXPECT_EQ(manager->BossZombiePelvis(), nullptr);
    // Four seconds is well past the 0.5 + 1.2 = 1.7 s that a resting pelvis needs, so a landing
    // check that ran without a pelvis would show up here.
    EXPECT_FALSE(WaitForConfetti(4.0f));
}

// The landing check waits at least 0.5 s, then until the pelvis moves at 0.1 or less (or is
// gone), then 1.2 s more.
TEST(ZombieStageSceneManagerLandingTest, TheConfettiFollowsThePelvisComingToRest) {
    struct Case {
        const char* name;
        Vec3 force;
        // Seconds after the hit at which the pelvis is destroyed; none: it stays.
        std::optional<float> destroyAfter;
    };
    // A force of 60 on 12 kg starts the slide at 5 units per second, fast enough to outlast the
    // 0.5 s delay. The third case removes the pelvis at 0.8 s, during that slide, so the check has
    // to end because the body is gone.
    for (const Case& c : {Case{"standing still", {0, 0, 0}, std::nullopt},
                          Case{"sliding", {0, 0, 60}, std::nullopt},
                          Case{"destroyed while sliding", {0, 0, 60}, 0.8f}}) {
        SCOPED_TRACE(c.name);
        FinaleScene scene;
        scene.manager->zombieHitForce = c.force;
        scene.AddBoss({0, 0, 10}, {0, 180, 0}, true);
        scene.Hit();
        const double hitAt = engine::Time::timeAsDouble();
        Rigidbody* pelvis = scene.manager->BossZombiePelvis();
        ASSERT_NE(pelvis, nullptr);
        // The impulse over 12 kg.
        testing_support::ExpectNear(pelvis->velocity(), c.force / 12.0f, 1e-3f);

        // The loop works out the expected moment of rest independently of the manager: restAt is
        // the start of the latest unbroken rest that counts, and activeAt is the step at which the
        // confetti first shows.
        std::optional<double> restAt;
        std::optional<double> activeAt;
        while (engine::Time::timeAsDouble() < hitAt + 8.0 && !activeAt) {
            scene.context.Step();
            const double now = engine::Time::timeAsDouble();
            Rigidbody* watched = scene.manager->BossZombiePelvis();
            if (c.destroyAfter && now >= hitAt + *c.destroyAfter && watched) {
                engine::Destroy(watched->gameObject());
            }
            const bool resting = !watched || glm::length(watched->velocity()) <= 0.1f;
            // Rest before the delay has passed does not count, and any new movement clears the
            // time. A pelvis that never moves therefore gets a restAt of about 0.5 s after the
            // hit, not 0.
            if (!resting || now < hitAt + ZombieStageSceneManager::LandingCheckDelay_) {
                restAt.reset();
            } else if (!restAt) {
                restAt = now;
            }
            if (scene.confetti->activeSelf()) {
                activeAt = now;
            }
        }
        ASSERT_TRUE(activeAt);
        ASSERT_TRUE(restAt);
        // The tolerance is 0.025 s, one and a half frames at 60 per second, because both times are
        // only sampled once per step.
        EXPECT_NEAR(*activeAt - *restAt, 1.2, 1.5 / 60.0);
        if (c.force.z > 0.0f) {
            // The bound of 0.55 lies above the 0.525 that the standing case may reach, so the two
            // outcomes cannot be confused.
            EXPECT_GT(*restAt - hitAt, 0.55) << "still moving when the check began";
        } else {
            EXPECT_NEAR(*restAt - hitAt, 0.5, 1.5 / 60.0);
        }
    }
}

TEST_F(ZombieStageSceneManagerTest, ADisabledManagerIgnoresTheHit) {
    game::AnimationToRagdoll* ragdoll = AddBoss({0, 0, 10}, {0, 180, 0}, true);
    manager->SetEnabled(false);
    Hit();
    EXPECT_FALSE(ragdoll->GetComponent<engine::Animator>()->GetBool("isDead2"));
    EXPECT_FALSE(ragdoll->IsRagdoll());
    EXPECT_EQ(manager->BossZombiePelvis(), nullptr);
    EXPECT_TRUE(cameras[1]->enabled());

    manager->SetEnabled(true);
    Hit();
    EXPECT_TRUE(ragdoll->IsRagdoll()) << "enabled again, the hit is heard";
}

// Each hit runs a landing check of its own: the confetti, put away after the first check showed
// it, is shown again by the second hit's check.
TEST_F(ZombieStageSceneManagerTest, EachHitStartsALandingCheck) {
    AddBoss({0, 0, 10}, {0, 180, 0}, true);
    manager->zombieHitForce = {0, 0, 0};
    Hit();
    const double firstHit = engine::Time::timeAsDouble();
    context.Simulate(1.0f);
    Hit();
    const double secondHit = engine::Time::timeAsDouble();
    const std::optional<double> first = WaitForConfetti(3.0f);
    ASSERT_TRUE(first);
    // With no force the pelvis rests from the start, so the time is 0.5 + 1.2 = 1.7 s. The second
    // hit comes about 1 s in; had it restarted the first check, the confetti would appear near 2.7
    // s instead.
    EXPECT_NEAR(*first - firstHit, 1.7, 1.5 / 60.0);
    confetti->SetActive(false);
    const std::optional<double> second = WaitForConfetti(3.0f);
    ASSERT_TRUE(second);
    EXPECT_NEAR(*second - secondHit, 1.7, 1.5 / 60.0);
}

TEST_F(ZombieStageSceneManagerTest, ASecondHitPushesAgain) {
    AddBoss({0, 0, 10}, {0, 180, 0}, true);
    manager->zombieHitForce = {0, 0, 24};
    Hit();
    Rigidbody* pelvis = manager->BossZombiePelvis();
    ASSERT_NE(pelvis, nullptr);
    EXPECT_NEAR(pelvis->velocity().z, 2.0f, 1e-3f);
    // No step runs between the hits, so friction takes nothing away: 24 / 12 gives 2, and the
    // second impulse brings it to 4.
    Hit();
    EXPECT_NEAR(pelvis->velocity().z, 4.0f, 1e-3f) << "the ragdoll stays on, the impulse adds";
    EXPECT_TRUE(WaitForConfetti(10.0f));
}

}  // namespace
