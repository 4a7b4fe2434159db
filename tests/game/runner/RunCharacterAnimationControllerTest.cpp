/*
 * Walks a character through its animation states and checks the animator parameters, the stored
 * speeds and the events that result. A small subclass opens the protected calls, and the fixture
 * logs the finish and bonus-end events in the order they arrive. State changes and speed writes
 * take effect at once, so most tests never step time; only the happy one-shot depends on the
 * animator moving on frame by frame. A last test leaves the animator out to show that states and
 * events work without it.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "support/CharacterAnimator.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::Animator;
using engine::GameObject;
using State = game::RunCharacterAnimationController::State;

namespace {

// Opens the protected surface that subclasses (the runner, followers) use.
class Character : public game::RunCharacterAnimationController {
public:
    // Returned by the override below, so a test can change the factor at run time; 1 leaves
    // walking speeds unchanged.
    float extraWalk = 1.0f;
    using RunCharacterAnimationController::BeHappy;
    using RunCharacterAnimationController::IsStageBonusPhase;
    using RunCharacterAnimationController::SetIsDull;
    using RunCharacterAnimationController::SetIsStageBonusPhase;
    using RunCharacterAnimationController::SetRunningAnimationSpeed;
    using RunCharacterAnimationController::SetWalkingAnimationSpeed;

protected:
    float GetExtraWalkMultiplier() const override { return extraWalk; }
};

class CharacterStatesTest : public ::testing::Test {
protected:
    // The animator gets its controller before the character is added, because creating the
    // character already enters Idling and plays a clip. The listeners come last, so the log covers
    // only what a test itself does.
    void SetUp() override {
        GameObject* object = GameObject::Create("character");
        animator = object->AddComponent<Animator>();
        animator->SetController(testing_support::MakeCharacterAnimatorController());
        character = object->AddComponent<Character>();
        game::EventManager::Instance()->StartListening(
            game::EventNames::OnFinished,
            engine::Listener<>::FromFunction([this] { events.push_back("finished"); }));
        game::EventManager::Instance()->StartListening(
            game::EventNames::OnStageBonusEnded,
            engine::Listener<>::FromFunction([this] { events.push_back("bonus-ended"); }));
    }

    testing_support::TestContext context;
    Animator* animator = nullptr;
    Character* character = nullptr;
    std::vector<std::string> events;
};

TEST_F(CharacterStatesTest, CreationEntersIdlingAtARandomPointOfTheIdleClip) {
    EXPECT_EQ(character->CurrentState(), State::Idling);
    // The animator came first, so Idle was playing when the character entered Idling.
    auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    // The start point is random, so only its range can be checked.
    EXPECT_GE(info.normalizedTime, 0.0f);
    EXPECT_LE(info.normalizedTime, 1.0f);
}

TEST_F(CharacterStatesTest, EachStateRaisesItsOwnParameterAndLowersItOnLeaving) {
    // Falling and Jumping have no parameter of their own and share the running one. Finish and
    // StageBonusEnd are left out because they announce events, which would break the empty log
    // expected at the end.
    const std::pair<State, const char*> flags[] = {{State::Walking, "isWalking"},
                                                   {State::Running, "isRunning"},
                                                   {State::Texting, "isTexting"},
                                                   {State::Dancing, "isDancing"},
                                                   {State::PunchingLeft, "isPunching_Left"},
                                                   {State::PunchingRight, "isPunching_Right"},
                                                   {State::Biting, "isBiting"},
                                                   {State::Dead, "isDead"},
                                                   {State::Falling, "isRunning"},
                                                   {State::Jumping, "isRunning"}};
    for (auto [state, flag] : flags) {
        character->SetCurrentState(state);
        EXPECT_TRUE(animator->GetBool(flag)) << flag;
        // Going back to Idling after each state shows the flag being lowered, and makes sure the
        // next state has to raise its flag itself, even where two share one.
        character->SetCurrentState(State::Idling);
        EXPECT_FALSE(animator->GetBool(flag)) << flag;
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(CharacterStatesTest, WritingTheSameStateAgainDoesNothing) {
    character->SetCurrentState(State::Finish);
    character->SetCurrentState(State::Finish);
    EXPECT_EQ(events, std::vector<std::string>{"finished"});
    character->SetCurrentState(State::Running);
    // Lowered behind the character's back: if writing Running again ran its entry action, the flag
    // would come back up.
    animator->SetBool("isRunning", false);
    character->SetCurrentState(State::Running);
    EXPECT_FALSE(animator->GetBool("isRunning")) << "no entry action on an unchanged state";
    // Running came in between, so this is a real change and the event is raised a second time.
    character->SetCurrentState(State::Finish);
    EXPECT_EQ(events, (std::vector<std::string>{"finished", "finished"}));
}

TEST_F(CharacterStatesTest, WalkingInPlaceKeepsTheWalkFlagAndPlaysWalk) {
    character->SetCurrentState(State::Walking);
    // Entered straight from Walking, whose flag must survive the change although leaving Walking
    // for Idling lowers it.
    character->SetCurrentState(State::WalkingInPlace);
    EXPECT_TRUE(animator->GetBool("isWalking"));
    auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Walk"));
    EXPECT_LE(info.normalizedTime, 1.0f);

    character->SetCurrentState(State::Walking);
    EXPECT_TRUE(animator->GetBool("isWalking"));
    // Idling clears the flag first, which shows that WalkingInPlace does not raise it on its own.
    character->SetCurrentState(State::Idling);
    character->SetCurrentState(State::WalkingInPlace);
    EXPECT_FALSE(animator->GetBool("isWalking")) << "only Walking hands its flag over";
}

// Jumping and Falling write their own multipliers, 0.22 and 2, to the animator only. Returning to
// Running must bring back the stored speed of 1.
TEST_F(CharacterStatesTest, JumpAndFallMultipliersLeaveTheStoredRunningSpeedAlone) {
    character->SetCurrentState(State::Running);
    character->SetRunningAnimationSpeed(1.0f);
    character->SetCurrentState(State::Jumping);
    EXPECT_FLOAT_EQ(animator->GetFloat("RunMultiplier"), 0.22f);
    character->SetCurrentState(State::Running);
    EXPECT_FLOAT_EQ(animator->GetFloat("RunMultiplier"), 1.0f);
    EXPECT_TRUE(animator->GetBool("isRunning"));

    character->SetCurrentState(State::Falling);
    EXPECT_FLOAT_EQ(animator->GetFloat("RunMultiplier"), 2.0f);
    character->SetCurrentState(State::Running);
    // Puts a value in the animator that the character does not know of. Setting 1 again matches
    // the stored speed, so nothing is written and 0.5 stays; 1.5 differs and gets through.
    animator->SetFloat("RunMultiplier", 0.5f);
    character->SetRunningAnimationSpeed(1.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("RunMultiplier"), 0.5f) << "same value: not written";
    character->SetRunningAnimationSpeed(1.5f);
    EXPECT_FLOAT_EQ(animator->GetFloat("RunMultiplier"), 1.5f);
}

TEST_F(CharacterStatesTest, WalkMultiplierIncludesTheExtraFactor) {
    character->extraWalk = 2.0f;
    // The animator receives the product, 1.5 * 2 = 3.
    character->SetWalkingAnimationSpeed(1.5f);
    EXPECT_FLOAT_EQ(animator->GetFloat("WalkMultiplier"), 3.0f);
}

TEST_F(CharacterStatesTest, BonusEndDancesClearsThePhaseAndAnnouncesIt) {
    // Switched on first, so that finding it off afterwards shows the bonus end cleared it.
    character->SetIsStageBonusPhase(true);
    character->SetCurrentState(State::StageBonusEnd);
    EXPECT_FALSE(character->IsStageBonusPhase());
    EXPECT_TRUE(animator->GetBool("isDancing"));
    EXPECT_EQ(events, std::vector<std::string>{"bonus-ended"});
    character->SetCurrentState(State::Idling);
    EXPECT_TRUE(animator->GetBool("isDancing")) << "leaving the bonus end keeps the dance flag";
}

TEST_F(CharacterStatesTest, HappyOneShotDropsItsFlagOnceTheAnimatorLeavesHappy) {
    character->BeHappy();
    bool sawHappy = false;
    // Starts at -1 so that the first frame outside Happy counts as 0. The flag is still up then,
    // so the loop runs once more, the count becomes 1 and the flag is found lowered. Dropping it a
    // frame earlier would end the loop at 0.
    int framesAfterLeaving = -1;
    // Ends as soon as the flag drops; the limit of 240 frames keeps a flag that never drops from
    // hanging the test.
    for (int frame = 0; frame < 240 && animator->GetBool("isHappy"); ++frame) {
        context.Step();
        bool inHappy = animator->GetCurrentAnimatorStateInfo(0).IsName("Happy");
        sawHappy = sawHappy || inHappy;
        // Frames before Happy is first seen are not counted, since the animator may need some time
        // to get there.
        if (sawHappy && !inHappy) {
            ++framesAfterLeaving;
        }
    }
    EXPECT_TRUE(sawHappy);
    EXPECT_FALSE(animator->GetBool("isHappy"));
    EXPECT_EQ(framesAfterLeaving, 1) << "dropped in the frame after the animator left Happy";
    // Time enough for a second play to show if the flag had been left up.
    context.Step(90);
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("Happy")) << "plays once";
}

TEST(CharacterWithoutAnimatorTest, KeepsItsStatesAndEventsAndReadsNotDull) {
    testing_support::TestContext context;
    int finished = 0;
    game::EventManager::Instance()->StartListening(
        game::EventNames::OnFinished,
        engine::Listener<>::FromFunction([&finished] { ++finished; }));
    auto* character = GameObject::Create("plain")->AddComponent<Character>();
    // With no animator the value is not kept, so reading it back gives false.
    character->SetIsDull(true);
    EXPECT_FALSE(character->IsDull());
    character->SetCurrentState(State::Finish);
    // A frame is run as well, so the character's update also has to cope without an animator.
    context.Step();
    EXPECT_EQ(character->CurrentState(), State::Finish);
    EXPECT_EQ(finished, 1);
}

}  // namespace
