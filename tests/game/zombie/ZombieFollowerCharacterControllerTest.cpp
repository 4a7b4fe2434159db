/*
 * Plays the chase on fixture stages: followers run after the player, punch, gather at the body and
 * bite, or die on killers and in closing jaws. Load finds the player, the crowd and the spot for
 * the body; Chaser then asks the crowd for followers, and the context steps the game until a state
 * is reached. Defeats and deaths are observed through listeners on the shared event manager, which
 * are taken off again because they refer to the test's local variables. Raw pointers to zombies
 * are used only while these live; where one may vanish, an engine::Ref tells.
 */
#include "game/zombie/ZombieFollowerCharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/course/ClosureTrick.h"
#include "game/services/ParticleSystemDestroyer.h"
#include "game/zombie/ZombieFollowerGenerator.h"
#include "game/zombie/ZombiePlayerController.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using game::ParticleSystemDestroyer;
using game::ZombieFollowerCharacterController;
using game::ZombieFollowerGenerator;
using game::ZombiePlayerController;
using State = game::RunCharacterAnimationController::State;

namespace {

constexpr float kFrame = testing_support::TestContext::kFrame;

// The effects left in the scene, at its roots.
std::vector<ParticleSystemDestroyer*> Bursts() {
    // Effects are searched for from the scene's roots downwards, so a burst is found whether it
    // stands alone or sits under another object.
    std::vector<ParticleSystemDestroyer*> found;
    for (engine::Transform* root : engine::Runtime::Current().ActiveScene().roots()) {
        for (auto* burst : root->gameObject()->GetComponentsInChildren<ParticleSystemDestroyer>()) {
            found.push_back(burst);
        }
    }
    return found;
}

class ZombieFollowerTest : public ::testing::Test {
protected:
    void SetUp() override { Load("zombie-catch.stage.json"); }

    // Types are registered before the stage is read, and the pointers are taken before the first
    // steps. Derived fixtures call this with their own stage.
    void Load(const char* fixture) {
        game::RegisterGameComponents();
        const engine::StageLoadResult result =
            engine::LoadStage(std::filesystem::path(__FILE__).parent_path() / fixture);
        // A failure here leaves Load only, but gtest then skips the test body, so the pointers
        // below are not used while still null.
        ASSERT_TRUE(result.ok()) << result.Report();
        GameObject* object = GameObject::Find("Player");
        player = object->GetComponent<ZombiePlayerController>();
        crowd = object->GetComponent<ZombieFollowerGenerator>();
        deadSpot = player->deadTransform.get();
        context.Step(3);
    }

    // Spawns at the player's height, so only x and z are chosen. The crowd hands out the slots:
    // the first follower gets (-0.5, 0, -2).
    ZombieFollowerCharacterController* Chaser(float x, float z) {
        auto* chaser = dynamic_cast<ZombieFollowerCharacterController*>(
            crowd->CreateFollower({x, player->transform()->position().y, z}, 4.0f));
        EXPECT_NE(chaser, nullptr);
        return chaser;
    }

    // A chaser that stands where it is put and reads as `state`, so that only the distance counts.
    ZombieFollowerCharacterController* StandingChaser(float z, State state) {
        ZombieFollowerCharacterController* chaser = Chaser(0.0f, z);
        // Without its controller the zombie can't move during the steps. The state is set after
        // the step, so the caller's next step is the first to judge it.
        chaser->GetComponent<engine::CharacterController>()->SetEnabled(false);
        context.Step();
        chaser->SetCurrentState(state);
        return chaser;
    }

    // Steps until `done` holds or `seconds` have passed; the game time at the end.
    template <class Done>
    double StepUntil(Done done, float seconds) {
        // The limit is in game time, so a slow machine doesn't shorten it. The condition is tested
        // first and no step is taken if it already holds. The result doesn't tell success from a
        // timeout, so callers check the state afterwards.
        const double until = engine::Time::timeAsDouble() + seconds;
        while (!done() && engine::Time::timeAsDouble() < until) {
            context.Step();
        }
        return engine::Time::timeAsDouble();
    }

    testing_support::TestContext context;
    ZombiePlayerController* player = nullptr;
    ZombieFollowerGenerator* crowd = nullptr;
    engine::Transform* deadSpot = nullptr;
};

// An attack needs three things at once: a zombie that walks or runs, a distance of at most 2.9,
// and a player that is enabled and has not finished. Each case that fails breaks just one of them:
// 2.91 units, an idle zombie, a finished or ended run, or a player held at the start.
TEST_F(ZombieFollowerTest, AttacksAWalkingOrRunningReachOfTwoPointNineOfAPlayerStillInTheRun) {
    struct Case {
        const char* name;
        float distance;
        State zombie;
        State player;
        bool attacks;
        bool playerHeld = false;  // disabled, as the start prompt holds a runner
    };
    for (const Case& c :
         {Case{"walking at 2.9", 2.9f, State::Walking, State::Idling, true},
          Case{"running at 2.9", 2.9f, State::Running, State::Running, true},
          Case{"walking at 2.91", 2.91f, State::Walking, State::Idling, false},
          Case{"idle at 1", 1.0f, State::Idling, State::Idling, false},
          Case{"past the finish", 1.0f, State::Walking, State::Finish, false},
          Case{"bonus ended", 1.0f, State::Running, State::StageBonusEnd, false},
          Case{"held at the start prompt", 1.0f, State::Walking, State::Idling, false, true}}) {
        SCOPED_TRACE(c.name);
        player->SetCurrentState(c.player);
        player->SetEnabled(!c.playerHeld);
        // The player stands at the origin, so a negative z is the distance behind it.
        ZombieFollowerCharacterController* chaser = StandingChaser(-c.distance, c.zombie);
        // Copied before the deciding step, because an attack overwrites the offset.
        const Vec3 slot = chaser->followTargetOffset;
        context.Step();
        EXPECT_EQ(chaser->CurrentState() == State::PunchingRight, c.attacks);
        if (c.attacks) {
            // Off to the body, at a fifth of its slot across and a tenth along.
            EXPECT_EQ(chaser->followTarget.get(), deadSpot);
            EXPECT_FLOAT_EQ(chaser->followTargetOffset.x, slot.x / 5.0f);
            EXPECT_FLOAT_EQ(chaser->followTargetOffset.z, slot.z / 10.0f);
        } else {
            EXPECT_EQ(chaser->followTarget.get(), player->transform());
        }
        // Removed before the next case, so that the next chaser alone decides the result.
        engine::Destroy(chaser->gameObject());
        context.Step();
    }
}

// Follows one catch from the punch to the bite. The defeat comes 0.7 s after the punch. The bite
// comes as soon as the zombie is at the body, or 2 s after the punch if it can't get there.
TEST_F(ZombieFollowerTest, TheCaughtPlayerIsDefeatedAfterThePunchAndTheZombieBitesAtTheBody) {
    struct Case {
        const char* name;
        bool heldBack;
        double bite;  // seconds after the punch; 0: before the timed bite
    };
    for (const Case& c : {Case{"reaching the body", false, 0.0}, Case{"held back", true, 2.0}}) {
        SCOPED_TRACE(c.name);
        context.Step();
        std::vector<std::string> journal;
        const engine::Listener<engine::Object*> heard =
            engine::Listener<engine::Object*>::FromFunction([&](engine::Object* payload) {
                // The player's state is read inside the event, so the entry proves that it is
                // already Dead when the listeners hear of it.
                journal.push_back(fmt::format("{:.2f} defeated, payload {}, player {}",
                                              engine::Time::timeAsDouble(), payload == player,
                                              game::ToString(player->CurrentState())));
            });
        game::EventManager::Instance()->StartListening(game::EventNames::OnPlayerDefeated, heard);

        ZombieFollowerCharacterController* chaser = Chaser(0.0f, -9.0f);
        const double punch =
            StepUntil([&] { return chaser->CurrentState() == State::PunchingRight; }, 5.0f);
        ASSERT_EQ(chaser->CurrentState(), State::PunchingRight);
        journal.push_back(fmt::format("{:.2f} punch", punch));
        // Holding the zombie in place after its punch keeps it from the body, which leaves only
        // the timed bite.
        if (c.heldBack) {
            chaser->GetComponent<engine::CharacterController>()->SetEnabled(false);
        }
        const double bite =
            StepUntil([&] { return chaser->CurrentState() == State::Biting; }, 3.0f);
        ASSERT_EQ(chaser->CurrentState(), State::Biting);
        journal.push_back(fmt::format("{:.2f} bite", bite));
        // The listener writes to a journal that ends with this pass of the loop, so it has to go
        // first.
        game::EventManager::Instance()->StopListening(game::EventNames::OnPlayerDefeated, heard);

        // Three entries mean that exactly one defeat was heard between the punch and the bite.
        ASSERT_EQ(journal.size(), 3u) << ::testing::PrintToString(journal);
        EXPECT_EQ(journal[0], fmt::format("{:.2f} punch", punch));
        // The sequence's clock reads the frame it was made in.
        EXPECT_NEAR(std::stod(journal[1]), punch + 0.7, 1.5 * kFrame) << journal[1];
        EXPECT_NE(journal[1].find("payload true, player Dead"), std::string::npos) << journal[1];
        if (c.heldBack) {
            EXPECT_NEAR(bite - punch, c.bite, 1.5 * kFrame);
        } else {
            // More than a frame earlier than the timed bite, and within 0.8 units of the spot:
            // arriving is what triggered it.
            EXPECT_LT(bite - punch, 2.0 - kFrame);
            EXPECT_LE(glm::distance(chaser->transform()->position(), deadSpot->position()), 0.8f);
        }
        engine::Destroy(chaser->gameObject());
        context.Step();
    }
}

// The defeat is due 0.7 s after the punch, and 0.8 s are simulated with the zombie already gone.
// The sequence must therefore not depend on the attacker still existing.
TEST_F(ZombieFollowerTest, AZombieGoneAfterItsPunchStillDefeatsThePlayer) {
    ZombieFollowerCharacterController* zombie = StandingChaser(-2.0f, State::Walking);
    context.Step();
    ASSERT_EQ(zombie->CurrentState(), State::PunchingRight);
    engine::Ref<ZombieFollowerCharacterController> gone(zombie);
    engine::Destroy(zombie->gameObject());
    context.Simulate(0.8f);
    EXPECT_FALSE(gone);
    EXPECT_EQ(player->CurrentState(), State::Dead);
}

TEST_F(ZombieFollowerTest, APlayerGoneBeforeThePunchLandsIsNotDefeatedAndTheZombieStillBites) {
    int defeats = 0;
    const auto heard =
        engine::Listener<engine::Object*>::FromFunction([&](engine::Object*) { ++defeats; });
    game::EventManager::Instance()->StartListening(game::EventNames::OnPlayerDefeated, heard);
    ZombieFollowerCharacterController* zombie = StandingChaser(-2.0f, State::Walking);
    context.Step();
    ASSERT_EQ(zombie->CurrentState(), State::PunchingRight);
    // From here on the player pointer must not be used; the checks rely on the event count and the
    // zombie instead.
    engine::Destroy(player->gameObject());
    // The two spans end at 1.9 and 2.1 s, on either side of the timed bite at 2 s. The zombie's
    // controller is off, so it can't bite earlier by reaching the body.
    context.Simulate(1.9f);
    EXPECT_EQ(zombie->CurrentState(), State::PunchingRight);
    context.Simulate(0.2f);
    EXPECT_EQ(defeats, 0);
    EXPECT_EQ(zombie->CurrentState(), State::Biting);
    game::EventManager::Instance()->StopListening(game::EventNames::OnPlayerDefeated, heard);
}

TEST_F(ZombieFollowerTest, AtTheDefeatTheFollowersOnTheMoveGatherAtTheBodyAndTheIdleOnesStay) {
    // Already on its slot, at the player's height above the road: it never moves.
    ZombieFollowerCharacterController* idle = Chaser(-0.5f, -2.0f);
    // Much closer than the gathering group at z = -20, so this one catches the player while the
    // others are still running.
    ZombieFollowerCharacterController* attacker = Chaser(0.5f, -9.0f);
    std::vector<ZombieFollowerCharacterController*> gathering;
    for (int i = 0; i < 4; ++i) {
        gathering.push_back(Chaser(-1.5f + static_cast<float>(i), -20.0f));
    }
    // Saved now, because the defeat rewrites the offsets of the followers on the move.
    std::vector<Vec3> slots;
    for (const ZombieFollowerCharacterController* follower : gathering) {
        slots.push_back(follower->followTargetOffset);
    }
    StepUntil([&] { return player->CurrentState() == State::Dead; }, 6.0f);
    ASSERT_EQ(player->CurrentState(), State::Dead);
    for (std::size_t i = 0; i < gathering.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gathering[i]->followTarget.get(), deadSpot);
        // The whole offset shrinks to a fifth here, while the attacker has its z divided by 10:
        // from (0.5, 0, -2) to (0.1, 0, -0.2).
        EXPECT_EQ(gathering[i]->followTargetOffset, slots[i] / 5.0f);
    }
    EXPECT_EQ(idle->CurrentState(), State::Idling);
    EXPECT_EQ(idle->followTarget.get(), player->transform());
    EXPECT_EQ(idle->followTargetOffset, Vec3(-0.5f, 0.0f, -2.0f));
    EXPECT_EQ(attacker->followTarget.get(), deadSpot);
    EXPECT_EQ(attacker->followTargetOffset, Vec3(0.1f, 0.0f, -0.2f));

    context.Simulate(8.0f);
    // They stand around the body, none of them attacking it: the spot carries no player.
    for (const ZombieFollowerCharacterController* follower : gathering) {
        EXPECT_LT(glm::distance(follower->transform()->position(), deadSpot->position()), 1.5f);
        EXPECT_EQ(follower->CurrentState(), State::Idling);
    }
    EXPECT_EQ(attacker->CurrentState(), State::Biting);
}

// Only a defeat whose payload is the player component counts. The crowd is the harder case,
// because it sits on the same object as the player; a null payload must be ignored too.
TEST_F(ZombieFollowerTest, ADefeatOfSomethingElseMovesNoFollower) {
    ZombieFollowerCharacterController* chaser = Chaser(0.0f, -20.0f);
    context.Simulate(0.5f);
    // Followers on the move are the ones that gather at a defeat, so the chaser has to be running
    // for the check to mean anything.
    ASSERT_EQ(chaser->CurrentState(), State::Running);
    game::EventManager::Instance()->TriggerEvent<engine::Object*>(
        game::EventNames::OnPlayerDefeated, crowd);
    game::EventManager::Instance()->TriggerEvent<engine::Object*>(
        game::EventNames::OnPlayerDefeated, nullptr);
    EXPECT_EQ(chaser->followTarget.get(), player->transform());
    EXPECT_EQ(chaser->followTargetOffset, Vec3(-0.5f, 0.0f, -2.0f));
}

TEST_F(ZombieFollowerTest, AZombieOnTwoKillersDiesOnceInABurstThatRemovesItself) {
    player->SetCurrentState(State::Finish);  // out of the zombies' reach
    ZombieFollowerCharacterController* front = Chaser(-0.5f, -8.0f);
    ZombieFollowerCharacterController* victim = Chaser(0.5f, -32.0f);
    // Created last and so behind the victim in the crowd's order, even though it starts closer to
    // the player. When the victim dies it is the one to move up.
    ZombieFollowerCharacterController* behind = Chaser(-1.0f, -9.0f);
    std::vector<engine::Object*> deaths;
    const auto heard = engine::Listener<engine::Object*>::FromFunction(
        [&](engine::Object* payload) { deaths.push_back(payload); });
    game::EventManager::Instance()->StartListening(game::EventNames::OnZombieDies, heard);
    // Needed after the victim is gone, so it is copied while the zombie exists.
    const Vec3 victimSlot = victim->followTargetOffset;
    engine::Ref<ZombieFollowerCharacterController> alive(victim);
    Vec3 lastSeen{0.0f};
    StepUntil(
        [&] {
            // The position is stored before the check, so the last value comes from the final look
            // at the living zombie.
            if (alive) {
                lastSeen = alive->transform()->position();
            }
            return !alive;
        },
        6.0f);
    game::EventManager::Instance()->StopListening(game::EventNames::OnZombieDies, heard);
    ASSERT_FALSE(alive);
    // Two killers are touched, but only one death may be announced.
    ASSERT_EQ(deaths.size(), 1u);
    // The crowd closed the gap: the one behind took the dead zombie's slot.
    EXPECT_EQ(crowd->CurrentNumberOfFollowers(), 2);
    EXPECT_EQ(behind->followTargetOffset, victimSlot);
    EXPECT_EQ(front->followTargetOffset, Vec3(-0.5f, 0.0f, -2.0f));

    std::vector<ParticleSystemDestroyer*> bursts = Bursts();
    ASSERT_EQ(bursts.size(), 1u);
    // The burst removes itself, so a reference is held that shows when that has happened.
    engine::Ref<GameObject> burst(bursts.front()->gameObject());
    EXPECT_EQ(burst->transform()->parent(), nullptr);
    // The burst appears 1 unit above the zombie. The tolerance covers the distance run since it
    // was last seen.
    EXPECT_NEAR(glm::distance(burst->transform()->position(), lastSeen + Vec3(0, 1, 0)), 0.0f,
                0.2f);
    // 8 to 10 s of emission, then the longest particle lifetime of the template.
    const float longest = bursts.front()->MaxLifetime();
    EXPECT_FLOAT_EQ(longest, 1.1f);
    // Just short of the earliest end at 8 s. The second span brings the total to about 11.2 s,
    // past the latest end at 10 + 1.1 = 11.1 s.
    context.Simulate(7.9f);
    EXPECT_TRUE(burst);
    context.Simulate(10.1f - 7.9f + longest + 2 * kFrame);
    EXPECT_FALSE(burst);
}

TEST_F(ZombieFollowerTest, WithoutADeathParticleAZombieDiesWithoutABurst) {
    player->SetCurrentState(State::Finish);
    ZombieFollowerCharacterController* victim = Chaser(0.0f, -32.0f);
    // Cleared before the zombie meets the killers. The death must still go through and take it out
    // of the crowd.
    victim->deathParticle.Reset();
    engine::Ref<ZombieFollowerCharacterController> alive(victim);
    StepUntil([&] { return !alive; }, 6.0f);
    EXPECT_FALSE(alive);
    EXPECT_EQ(crowd->CurrentNumberOfFollowers(), 0);
    EXPECT_TRUE(Bursts().empty());
}

// Reuses the helpers above on a stage that has a crusher; only the loaded fixture differs.
class ZombieCrusherTest : public ZombieFollowerTest {
protected:
    void SetUp() override { Load("zombie-crusher.stage.json"); }
};

TEST_F(ZombieCrusherTest, ZombiesCaughtInTheClosingJawsDieAndTheCrowdClosesUp) {
    player->SetCurrentState(State::Finish);  // out of the zombies' reach
    std::vector<engine::Ref<ZombieFollowerCharacterController>> chasers;
    std::vector<Vec3> slots;
    // Two columns at x = -0.5 and 0.5, each zombie 1 unit further back than the one before, so
    // they reach the jaws one after the other.
    for (int i = 0; i < 6; ++i) {
        const float x = i % 2 == 0 ? -0.5f : 0.5f;
        chasers.emplace_back(Chaser(x, -1.0f - static_cast<float>(i)));
        // Stored in the order of creation, which is also the order in which the crowd fills its
        // slots.
        slots.push_back(chasers.back()->followTargetOffset);
    }
    std::vector<engine::Object*> deaths;
    const auto heard = engine::Listener<engine::Object*>::FromFunction(
        [&](engine::Object* payload) { deaths.push_back(payload); });
    game::EventManager::Instance()->StartListening(game::EventNames::OnZombieDies, heard);
    // The jaws slam shut as the first zombie runs into them.
    StepUntil([&] { return chasers.front()->transform()->position().z >= 7.0f; }, 5.0f);
    auto* crusher = GameObject::Find("Crusher")->GetComponent<game::CrasherTrick>();
    crusher->StartClosing();
    context.Simulate(3.0f);
    game::EventManager::Instance()->StopListening(game::EventNames::OnZombieDies, heard);
    EXPECT_EQ(crusher->CurrentState(), game::ClosureTrick::State::Closed);

    int dead = 0;
    for (const auto& chaser : chasers) {
        // A reference to a destroyed zombie reads as false, so this counts the dead without
        // touching them.
        dead += chaser ? 0 : 1;
    }
    // How many are caught depends on the timing, so the checks below use the counted number: one
    // event and one burst for each.
    ASSERT_GE(dead, 1);
    EXPECT_EQ(static_cast<int>(deaths.size()), dead);
    EXPECT_EQ(static_cast<int>(Bursts().size()), dead);
    // The survivors hold the front slots, in their order.
    ASSERT_EQ(crowd->CurrentNumberOfFollowers(), 6 - dead);
    // Survivor k must hold the slot first given to chaser k. With two dead, the remaining four
    // fill slots 0 to 3 without a gap.
    for (int k = 0; k < crowd->CurrentNumberOfFollowers(); ++k) {
        ASSERT_NE(crowd->Follower(k), nullptr);
        EXPECT_EQ(crowd->Follower(k)->followTargetOffset, slots[static_cast<std::size_t>(k)]) << k;
    }
    // Gone after 8 to 10 s of emission and their longest particle lifetime.
    context.Simulate(10.1f - 3.0f + 1.1f + 0.2f);
    EXPECT_TRUE(Bursts().empty());
}

}  // namespace
