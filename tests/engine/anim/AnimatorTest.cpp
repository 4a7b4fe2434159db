/*
 * Drives an Animator through a running engine, frame by frame, and checks its current state,
 * normalized time and parameters. A test builds a controller from parameters, states and
 * transitions, spawns an animator on it, writes parameters and lets frames pass. A written
 * parameter can be read back at once but moves the state only in the next update, while Play and
 * SetController change the state on the spot, so the order of writes, frames and checks matters.
 * Times are fractions of a state's length: 30 frames of 1/60 s move a 0.5 s state by 1.0.
 * GoogleTest builds a new fixture, and with it a new runtime, for each test.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorModule.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using engine::Animator;
using engine::AnimatorCondition;
using engine::AnimatorController;
using engine::AnimatorParameterType;
using engine::GameObject;

namespace {

// Expected times below follow from this step: 15 frames make 0.25 s, 30 make 0.5 s and 75 make
// 1.25 s.
constexpr float kFrame = 1.0f / 60.0f;
// Absorbs the rounding from adding 1/60 many times, yet stays far below the 0.0167 by which one
// missed or doubled frame would shift a 1 s state.
constexpr float kTolerance = 1e-4f;

class AnimatorTest : public ::testing::Test {
protected:
    // Runs whole engine frames rather than updating an animator directly, so component updates
    // such as Saboteur::Update take part too.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            runtime.Frame(kFrame);
        }
    }

    static AnimatorController* NewController() {
        return engine::DataAssets::Create<AnimatorController>();
    }

    // The controller must be fully built before this call, because SetController takes a snapshot:
    // later edits reach the animator only when the controller is set again.
    static Animator* Spawn(AnimatorController* controller, std::string name = "character") {
        auto* animator = GameObject::Create(std::move(name))->AddComponent<Animator>();
        animator->SetController(controller);
        return animator;
    }

    // Idle <-> Run on Speed, Jump from any state on a trigger and back to Idle when done.
    static AnimatorController* Character() {
        AnimatorController* controller = NewController();
        controller->AddBool("Grounded", true);
        controller->AddFloat("Speed", 0.0f);
        controller->AddInt("Lane", 1);
        controller->AddTrigger("Jump");
        controller->AddFloat("RunMultiplier", 1.0f);
        // No default state is named here, so animators start in the first state added. Moving this
        // line changes where the tests begin.
        controller->AddState("Idle", 1.0f, true);
        // RunMultiplier scales the rate of this state; at its default of 1.0 one pass takes 30
        // frames.
        controller->AddState("Run", 0.5f, true, "RunMultiplier");
        controller->AddState("Jump", 0.5f, false);
        // The default Speed of 0 holds Idle. A test that wants to remain in Run has to keep Speed
        // above 0.1, since the opposite transition fires below it.
        controller->AddTransition("Idle", "Run", {AnimatorCondition::Greater("Speed", 0.1f)});
        controller->AddTransition("Run", "Idle", {AnimatorCondition::Less("Speed", 0.1f)});
        controller->AddAnyStateTransition("Jump", {AnimatorCondition::If("Jump")});
        // With no conditions, the exit time of 1.0 alone decides: Jump is left after one full
        // pass, about 30 frames.
        controller->AddTransition("Jump", "Idle", {}, 1.0f);
        return controller;
    }

    // On failure this reports the hash and time actually found, which a plain check of IsName
    // would not show. Comparing the hash with StringToHash of the state names tells where the
    // animator was.
    static ::testing::AssertionResult InState(const Animator& animator, std::string_view state) {
        const engine::AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
        if (info.IsName(state)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "not in " << state << " (state hash " << info.nameHash << ", time "
               << info.normalizedTime << ")";
    }

    static float TimeOf(const Animator& animator) {
        return animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
    }

    // Declared before the runtime, so it is constructed first and destroyed last and exists for
    // the runtime's whole life.
    engine::LogCapture log;
    engine::Runtime runtime;
};

// The expected values are fixed numbers, not recomputed ones, so a change of algorithm fails here
// even if the hashes still agree with each other.
TEST_F(AnimatorTest, StringToHashIsFnv1aAndReservesZeroForTheEmptyName) {
    // Published FNV-1a 32-bit test vectors: stage files and saves may store these values.
    EXPECT_EQ(static_cast<unsigned>(Animator::StringToHash("a")), 0xe40c292cu);
    EXPECT_EQ(static_cast<unsigned>(Animator::StringToHash("foobar")), 0xbf9cf968u);
    // Plain FNV-1a gives its nonzero offset basis for empty input, so zero for the empty name has
    // to be a special case. Zero is then free to mean "no state" in state infos and "current
    // state" in Play.
    EXPECT_EQ(Animator::StringToHash(""), 0);
    EXPECT_NE(Animator::StringToHash("Idle"), Animator::StringToHash("Run"));
    // Also requires StringToHash to be usable in constant expressions.
    static_assert(Animator::StringToHash("Idle") != 0);

    // An info without a state holds hash 0, the same as the empty name, so comparing hashes alone
    // would wrongly match here.
    EXPECT_FALSE(engine::AnimatorStateInfo{}.IsName(""));
}

// The defaults are checked before any frame runs, so they must be in place as soon as
// SetController returns.
TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndKeepWritesOfTheirType) {
    Animator* animator = Spawn(Character());

    EXPECT_TRUE(animator->GetBool("Grounded"));
    EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
    EXPECT_EQ(animator->GetInteger("Lane"), 1);
    EXPECT_EQ(animator->ParameterType("Grounded"), AnimatorParameterType::Bool);
    EXPECT_EQ(animator->ParameterType("Speed"), AnimatorParameterType::Float);
    EXPECT_EQ(animator->ParameterType("Lane"), AnimatorParameterType::Int);
    EXPECT_EQ(animator->ParameterType("Jump"), AnimatorParameterType::Trigger);

    animator->SetBool("Grounded", false);
    animator->SetFloat("Speed", 3.5f);
    animator->SetInteger("Lane", -2);
    EXPECT_FALSE(animator->GetBool("Grounded"));
    EXPECT_EQ(animator->GetFloat("Speed"), 3.5f);
    EXPECT_EQ(animator->GetInteger("Lane"), -2);
}

// Each write here has an unknown name or the wrong setter for the parameter's type. None may
// convert the value, for example 7.0f into the int Lane, and none may create a parameter.
TEST_F(AnimatorTest, UnknownNamesAndWrongTypesAreIgnoredSilently) {
    Animator* animator = Spawn(Character());

    animator->SetFloat("Missing", 4.0f);
    animator->SetBool("Speed", true);
    animator->SetFloat("Grounded", 9.0f);
    animator->SetInteger("Speed", 7);
    animator->SetFloat("Lane", 7.0f);
    animator->SetTrigger("Grounded");
    animator->ResetTrigger("Missing");
    animator->SetBool("Jump", true);

    EXPECT_FALSE(animator->HasParameter("Missing"));
    EXPECT_EQ(animator->ParameterType("Missing"), std::nullopt);
    EXPECT_EQ(animator->GetFloat("Missing"), 0.0f);
    EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
    EXPECT_TRUE(animator->GetBool("Grounded"));
    // A read of the wrong type gives that type's zero, even though the bool behind the name is
    // true.
    EXPECT_EQ(animator->GetFloat("Grounded"), 0.0f);
    EXPECT_EQ(animator->GetInteger("Lane"), 1);
    EXPECT_FALSE(animator->GetBool("Jump"));
    Step();
    // The any-state transition to Jump would have fired in this frame if the trigger had been set.
    EXPECT_TRUE(InState(*animator, "Idle")) << "a bool write must not set the Jump trigger";
    // Silence is part of the contract: ignored calls must leave no log line.
    EXPECT_TRUE(log.lines().empty());
}

// Writes and Play before a controller exists are dropped, and frames must still run without one.
TEST_F(AnimatorTest, WithoutAControllerNothingPlaysAndQueriesGiveDefaults) {
    auto* animator = GameObject::Create("bare")->AddComponent<Animator>();
    animator->SetBool("Grounded", true);
    animator->Play("Idle");
    Step(3);

    EXPECT_EQ(animator->controller(), nullptr);
    EXPECT_FALSE(animator->HasParameter("Grounded"));
    EXPECT_FALSE(animator->GetBool("Grounded"));
    const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.nameHash, 0);
    EXPECT_EQ(info.normalizedTime, 0.0f);
    EXPECT_FALSE(info.IsName("Idle"));
}

// Each case gets its own controller with one parameter and one transition from A to B. The state
// is checked after a frame with the default, straight after the write, and after one more frame,
// which separates a condition that holds too early from one that fires on time.
TEST_F(AnimatorTest, EachConditionModeFiresOnlyWhenItsTestHolds) {
    struct Case {
        const char* label;
        std::function<void(AnimatorController&)> declare;
        AnimatorCondition condition;
        std::function<void(Animator&)> write;
        bool fires;
    };
    // Every default leaves the condition false, so a transition before the write is a fault.
    const std::vector<Case> cases = {
        {"If bool", [](auto& c) { c.AddBool("P"); }, AnimatorCondition::If("P"),
         [](auto& a) { a.SetBool("P", true); }, true},
        {"IfNot bool", [](auto& c) { c.AddBool("P", true); }, AnimatorCondition::IfNot("P"),
         [](auto& a) { a.SetBool("P", false); }, true},
        {"If trigger", [](auto& c) { c.AddTrigger("P"); }, AnimatorCondition::If("P"),
         [](auto& a) { a.SetTrigger("P"); }, true},
        {"Greater float", [](auto& c) { c.AddFloat("P"); }, AnimatorCondition::Greater("P", 0.5f),
         [](auto& a) { a.SetFloat("P", 0.6f); }, true},
        {"Greater float is strict", [](auto& c) { c.AddFloat("P"); },
         AnimatorCondition::Greater("P", 0.5f), [](auto& a) { a.SetFloat("P", 0.5f); }, false},
        {"Less float", [](auto& c) { c.AddFloat("P", 1.0f); }, AnimatorCondition::Less("P", 0.5f),
         [](auto& a) { a.SetFloat("P", 0.4f); }, true},
        {"Greater int", [](auto& c) { c.AddInt("P", 2); }, AnimatorCondition::Greater("P", 2.0f),
         [](auto& a) { a.SetInteger("P", 3); }, true},
        {"Less int is strict", [](auto& c) { c.AddInt("P", 5); },
         AnimatorCondition::Less("P", 2.0f), [](auto& a) { a.SetInteger("P", 2); }, false},
        {"Equals int", [](auto& c) { c.AddInt("P"); }, AnimatorCondition::Equals("P", 2),
         [](auto& a) { a.SetInteger("P", 2); }, true},
        {"Equals int, other value", [](auto& c) { c.AddInt("P"); },
         AnimatorCondition::Equals("P", 2), [](auto& a) { a.SetInteger("P", 3); }, false},
        {"NotEqual int", [](auto& c) { c.AddInt("P", 1); }, AnimatorCondition::NotEqual("P", 1),
         [](auto& a) { a.SetInteger("P", 0); }, true},
        {"Greater on a bool never holds", [](auto& c) { c.AddBool("P"); },
         AnimatorCondition::Greater("P", 0.5f), [](auto& a) { a.SetBool("P", true); }, false},
        {"Equals on a float never holds", [](auto& c) { c.AddFloat("P"); },
         AnimatorCondition::Equals("P", 1), [](auto& a) { a.SetFloat("P", 1.0f); }, false},
        {"If on a float never holds", [](auto& c) { c.AddFloat("P"); }, AnimatorCondition::If("P"),
         [](auto& a) { a.SetFloat("P", 1.0f); }, false},
        {"IfNot on an unknown parameter never holds", [](auto& c) { c.AddBool("P"); },
         AnimatorCondition::IfNot("Missing"), [](auto& a) { a.SetBool("P", true); }, false},
    };
    // Animators from earlier cases stay in the runtime and keep updating; a fresh controller for
    // each case keeps their parameters apart.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        AnimatorController* controller = NewController();
        test.declare(*controller);
        controller->AddState("A", 1.0f, true);
        controller->AddState("B", 1.0f, true);
        controller->AddTransition("A", "B", {test.condition});
        Animator* animator = Spawn(controller);

        // This frame runs with the default value. In the "Greater int" case 2 > 2 is false, so A
        // must remain; the later write of 3 makes it true.
        Step();
        EXPECT_TRUE(InState(*animator, "A"));
        test.write(*animator);
        EXPECT_TRUE(InState(*animator, "A")) << "writes take effect only in the update";
        Step();
        // Comparing with the flag covers both outcomes. For "Less int is strict" the value goes
        // from 5 to 2, and 2 < 2 still fails, so B must not be entered.
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).IsName("B"), test.fires);
    }
}

// Follows two triggers set together through a chain of transitions. A trigger remains set over
// frames until a transition that tests it fires, and a transition whose other conditions fail
// consumes nothing.
TEST_F(AnimatorTest, AFiringTransitionConsumesOnlyTheTriggersItTested) {
    AnimatorController* controller = NewController();
    controller->AddTrigger("Jump");
    controller->AddTrigger("Slide");
    controller->AddBool("Grounded");
    controller->AddState("Run", 1.0f, true);
    controller->AddState("Jump", 1.0f, false);
    controller->AddState("Slide", 1.0f, false);
    controller->AddTransition("Run", "Jump",
                              {AnimatorCondition::If("Jump"), AnimatorCondition::If("Grounded")});
    controller->AddTransition("Jump", "Slide", {AnimatorCondition::If("Slide")});
    // Without conditions or an exit time, this fires in the first update after Slide is entered,
    // closing the loop back to Run.
    controller->AddTransition("Slide", "Run", {});
    Animator* animator = Spawn(controller);

    animator->SetTrigger("Jump");
    animator->SetTrigger("Slide");
    Step(5);
    EXPECT_TRUE(InState(*animator, "Run")) << "a trigger alone must not satisfy Grounded";

    animator->SetBool("Grounded", true);
    Step();
    EXPECT_TRUE(InState(*animator, "Jump")) << "the triggers wait until a transition uses them";
    Step();
    EXPECT_TRUE(InState(*animator, "Slide")) << "Slide was not tested by Run -> Jump";
    Step();
    EXPECT_TRUE(InState(*animator, "Run"));
    // Grounded is still true, so a Jump trigger left set would fire again in the first of these
    // frames.
    for (int frame = 0; frame < 3; ++frame) {
        Step();
        EXPECT_TRUE(InState(*animator, "Run")) << "Jump was consumed when it fired";
    }

    animator->SetTrigger("Jump");
    // Both calls come before the next update, so the trigger is gone by the time conditions are
    // tested.
    animator->ResetTrigger("Jump");
    Step();
    EXPECT_TRUE(InState(*animator, "Run"));
}

// Go satisfies several transitions at once, which makes their order visible: those of the current
// state come before any-state ones, and among them the first declared wins.
TEST_F(AnimatorTest, TransitionsFromTheStateComeFirstAndOneFiresPerUpdate) {
    AnimatorController* controller = NewController();
    controller->AddBool("Go");
    for (const char* state : {"Start", "First", "Second", "Anywhere"}) {
        controller->AddState(state, 1.0f, true);
    }
    // Declared first on purpose for the check: declaration order must not lift an any-state
    // transition above those of the state itself.
    controller->AddAnyStateTransition("Anywhere", {AnimatorCondition::If("Go")});
    controller->AddTransition("Start", "First", {AnimatorCondition::If("Go")});
    controller->AddTransition("Start", "Second", {AnimatorCondition::If("Go")});
    // Already satisfied when First is entered, so reaching Second in the same frame would mean two
    // transitions fired in one update.
    controller->AddTransition("First", "Second", {});
    Animator* animator = Spawn(controller);

    animator->SetBool("Go", true);
    Step();
    EXPECT_TRUE(InState(*animator, "First"));
    EXPECT_EQ(TimeOf(*animator), 0.0f) << "the target is entered at time 0";
    Step();
    EXPECT_TRUE(InState(*animator, "Second"));
    Step();
    // Second has no transitions of its own, so the any-state one gets its turn at last.
    EXPECT_TRUE(InState(*animator, "Anywhere"));
    Step(30);
    EXPECT_TRUE(InState(*animator, "Anywhere"));
    // Go is still true. Re-entering on each update would hold the time at 0, whereas 30
    // undisturbed frames of a 1 s state give 0.5.
    EXPECT_NEAR(TimeOf(*animator), 0.5f, kTolerance) << "any-state must not re-enter itself";
}

// Frame counts stop short of the exit time and then go a little past it, because summed 1/60 steps
// may land just under the exact value. For Happy that is 58 frames, still below 1.0, then 61.
TEST_F(AnimatorTest, ExitTimeHoldsATransitionUntilTheSourceStateReachesIt) {
    AnimatorController* controller = NewController();
    controller->AddBool("Cheer");
    controller->AddState("Idle", 1.0f, true);
    controller->AddState("Happy", 1.0f, false);
    controller->AddState("Wave", 1.0f, true);
    controller->AddTransition("Happy", "Idle", {}, 1.0f);
    controller->AddTransition("Idle", "Wave", {AnimatorCondition::If("Cheer")}, 2.5f);
    Animator* animator = Spawn(controller);

    animator->Play("Happy");
    Step(58);
    EXPECT_TRUE(InState(*animator, "Happy"));
    EXPECT_NEAR(TimeOf(*animator), 58.0f / 60.0f, kTolerance);
    Step(3);
    EXPECT_TRUE(InState(*animator, "Idle"));

    // Carries Idle to about 3.0, past its exit time of 2.5, so the missing Cheer is what holds it
    // back.
    Step(180);
    EXPECT_TRUE(InState(*animator, "Idle")) << "an exit time alone must not fire without Cheer";
    // The exit time compares with the whole normalized time, loops included.
    animator->Play("Idle");
    animator->SetBool("Cheer", true);
    // 148 frames give about 2.47, just under 2.5. If the time wrapped at each loop it would remain
    // below 1 and Wave could not be reached.
    Step(148);
    EXPECT_TRUE(InState(*animator, "Idle"));
    Step(3);
    EXPECT_TRUE(InState(*animator, "Wave"));
}

// 75 frames are 1.25 s, or 2.5 passes of a 0.5 s state. The loop flag is reported but must neither
// wrap the time nor stop it at 1.
TEST_F(AnimatorTest, NormalizedTimeCountsPassesWhetherOrNotTheStateLoops) {
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "one-shot");
        AnimatorController* controller = NewController();
        controller->AddState("Fall", 0.5f, loop);
        Animator* animator = Spawn(controller);

        Step(75);
        const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName("Fall"));
        EXPECT_NEAR(info.normalizedTime, 2.5f, kTolerance);
        EXPECT_EQ(info.length, 0.5f);
        EXPECT_EQ(info.loop, loop);
    }
}

// Normalized time grows by animator speed × state speed × parameter value ÷ length. For "all
// three" that is 0.5 × 3 × 2 ÷ 0.5 = 6 per second.
TEST_F(AnimatorTest, PlaybackRateIsTheProductOfAnimatorStateAndParameterSpeeds) {
    struct Case {
        const char* label;
        float animatorSpeed;
        float stateSpeed;
        const char* speedParameter;
        float multiplier;
        float growthPerSecond;  // of a 0.5 s state
    };
    // A negative rate must take the time below zero: the last case ends at -1.0 after half a
    // second, neither clamped nor wrapped.
    const std::vector<Case> cases = {
        {"plain", 1.0f, 1.0f, "", 1.0f, 2.0f},
        {"multiplier doubles", 1.0f, 1.0f, "RunMultiplier", 2.0f, 4.0f},
        {"all three", 0.5f, 3.0f, "RunMultiplier", 2.0f, 6.0f},
        {"multiplier zero pauses", 1.0f, 1.0f, "RunMultiplier", 0.0f, 0.0f},
        {"unknown parameter is ignored", 1.0f, 1.0f, "Missing", 2.0f, 2.0f},
        {"non-float parameter is ignored", 1.0f, 1.0f, "Lane", 2.0f, 2.0f},
        {"negative animator speed runs back", -1.0f, 1.0f, "", 1.0f, -2.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        AnimatorController* controller = NewController();
        controller->AddFloat("RunMultiplier", 1.0f);
        controller->AddInt("Lane", 1);
        // AddState returns the new state by reference. Its speed has to be set before Spawn, as
        // the animator plays a copy taken there.
        controller->AddState("Run", 0.5f, true, test.speedParameter).speed = test.stateSpeed;
        Animator* animator = Spawn(controller);
        animator->SetSpeed(test.animatorSpeed);
        animator->SetFloat("RunMultiplier", test.multiplier);
        // Makes a wrong use of Lane visible: as a multiplier it would double the growth from 2 to
        // 4 per second.
        animator->SetInteger("Lane", 2);

        Step(30);
        EXPECT_NEAR(TimeOf(*animator), test.growthPerSecond * 0.5f, kTolerance);
    }
}

TEST_F(AnimatorTest, RunMultiplierChangesTakeEffectFromTheNextFrame) {
    Animator* animator = Spawn(Character());
    animator->Play("Run");
    // Keeps Run from falling back to Idle on the first update, since Speed starts at 0.
    animator->SetFloat("Speed", 1.0f);

    Step(30);
    EXPECT_NEAR(TimeOf(*animator), 1.0f, kTolerance);
    animator->SetFloat("RunMultiplier", 2.0f);
    Step(30);
    // The first 30 frames add 1.0 and the next 30 add 2.0 at the doubled rate. Applying the new
    // multiplier to time already played would give 4.0 instead.
    EXPECT_NEAR(TimeOf(*animator), 3.0f, kTolerance);
}

// No frame runs between a Play call and its checks, so state and time must change within the call
// itself.
TEST_F(AnimatorTest, PlayEntersAStateAtOnceAndHashZeroOnlyMovesTheTime) {
    Animator* animator = Spawn(Character());
    Step(10);

    animator->Play("Run", 0, 0.25f);
    EXPECT_TRUE(InState(*animator, "Run"));
    EXPECT_EQ(TimeOf(*animator), 0.25f);

    // The integer 0 selects the hash overload and means the current state, so Run is kept and just
    // its time moves.
    animator->Play(0, 0, 0.75f);
    EXPECT_TRUE(InState(*animator, "Run"));
    EXPECT_EQ(TimeOf(*animator), 0.75f);

    animator->Play(Animator::StringToHash("Jump"), 0, 0.5f);
    EXPECT_TRUE(InState(*animator, "Jump"));
    EXPECT_EQ(TimeOf(*animator), 0.5f);

    // An unknown name, an empty name, a layer other than 0 and an unknown hash must leave state
    // and time alone. The empty name hashes to 0, yet must not act like the hash 0 above, which
    // would reset the time.
    for (auto ignored : std::vector<std::function<void()>>{
             [&] { animator->Play("Missing"); },
             [&] { animator->Play(""); },
             [&] { animator->Play("Idle", 1); },
             [&] { animator->Play(Animator::StringToHash("Missing"), 0, 0.0f); },
         }) {
        ignored();
        EXPECT_TRUE(InState(*animator, "Jump"));
        EXPECT_EQ(TimeOf(*animator), 0.5f);
    }
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).nameHash, 0);
}

// Covers both ways to switch an animator off: disabling the component and deactivating its object.
TEST_F(AnimatorTest, ADisabledAnimatorNeitherAdvancesNorTransitions) {
    Animator* animator = Spawn(Character());
    auto& module = runtime.Module<engine::AnimatorModule>();
    Step(15);
    ASSERT_NEAR(TimeOf(*animator), 0.25f, kTolerance);

    animator->SetEnabled(false);
    EXPECT_EQ(module.liveCount(), 0u);
    // Written while disabled; the value is kept and triggers Run in the first update after
    // enabling.
    animator->SetFloat("Speed", 1.0f);
    Step(30);
    EXPECT_TRUE(InState(*animator, "Idle"));
    EXPECT_NEAR(TimeOf(*animator), 0.25f, kTolerance);

    animator->SetEnabled(true);
    EXPECT_EQ(module.liveCount(), 1u);
    Step();
    EXPECT_TRUE(InState(*animator, "Run")) << "state and parameters survive disabling";

    animator->gameObject()->SetActive(false);
    Step(30);
    // Run was entered at time 0 in the last frame before deactivation, so any advance during these
    // 30 frames would show.
    EXPECT_NEAR(TimeOf(*animator), 0.0f, kTolerance);
    animator->gameObject()->SetActive(true);
    Step(15);
    // 15 frames are 0.25 s, half of the 0.5 s Run state: playback resumes where it stopped,
    // without catching up.
    EXPECT_NEAR(TimeOf(*animator), 0.5f, kTolerance);
}

// Each SetController call is checked with no frame in between, so parameters, state and time must
// be replaced immediately.
TEST_F(AnimatorTest, SettingAControllerResetsParametersAndEntersItsDefaultState) {
    Animator* animator = Spawn(Character());
    animator->SetFloat("Speed", 2.0f);
    Step(20);
    ASSERT_TRUE(InState(*animator, "Run"));

    AnimatorController* other = NewController();
    other->AddBool("Swim", true);
    other->AddState("Float", 2.0f, true);
    other->AddState("Dive", 1.0f, false);
    // Names the second state, so that falling back to the first one would be noticed.
    other->defaultState = "Dive";
    animator->SetController(other);
    EXPECT_EQ(animator->controller(), other);
    EXPECT_TRUE(InState(*animator, "Dive"));
    EXPECT_EQ(TimeOf(*animator), 0.0f);
    EXPECT_FALSE(animator->HasParameter("Speed"));
    EXPECT_TRUE(animator->GetBool("Swim"));

    animator->SetBool("Swim", false);
    Step(10);
    // Both the written parameter and the ten frames of progress must be undone, so an early return
    // for an unchanged controller would break this.
    animator->SetController(other);
    EXPECT_TRUE(animator->GetBool("Swim")) << "setting the same controller resets as well";
    EXPECT_EQ(TimeOf(*animator), 0.0f);

    other->defaultState = "Missing";
    animator->SetController(other);
    EXPECT_TRUE(InState(*animator, "Float")) << "an unknown default means the first state";

    animator->SetController(nullptr);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).nameHash, 0);
    EXPECT_FALSE(animator->HasParameter("Swim"));
}

TEST_F(AnimatorTest, TheAnimatorPlaysASnapshotAndStopsWhenTheControllerIsDestroyed) {
    AnimatorController* controller = Character();
    Animator* animator = Spawn(controller);

    controller->AddBool("Late");
    // Emptying the asset after Spawn must not matter: the transition to Run below still works from
    // the animator's own copy.
    controller->states.clear();
    controller->transitions.clear();
    animator->SetFloat("Speed", 1.0f);
    Step();
    EXPECT_TRUE(InState(*animator, "Run"));
    EXPECT_FALSE(animator->HasParameter("Late"));

    // The copy does not outlive its asset. After destruction the animator drops state, parameters
    // and controller pointer together and answers as if it had none.
    controller->DestroyImmediate();
    Step(3);
    EXPECT_EQ(animator->controller(), nullptr);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).nameHash, 0);
    EXPECT_FALSE(animator->HasParameter("Speed"));
    EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
}

// Destroys animators from inside the frame, before the Animation phase runs.
class Saboteur : public engine::Component {
public:
    // Removed during Update itself, so the animators are gone before the animation phase of the
    // same frame.
    std::vector<GameObject*> destroyNow;
    // Handed to engine::Destroy, which delays removal, so these animators are still present in
    // this frame's animation phase.
    std::vector<GameObject*> destroyAtFrameEnd;

    void Update() override {
        for (GameObject* object : destroyNow) {
            object->DestroyImmediate();
        }
        for (GameObject* object : destroyAtFrameEnd) {
            engine::Destroy(object);
        }
        // The lists must be emptied, or the next frame would destroy objects through dangling
        // pointers.
        destroyNow.clear();
        destroyAtFrameEnd.clear();
    }
};

// Changes the module's set of animators before, during and between frames. A survivor skipped or
// updated twice would be off by 1/60, well beyond the tolerance.
TEST_F(AnimatorTest, AnimatorsDestroyedMidFrameLeaveTheOthersRunning) {
    AnimatorController* controller = Character();
    std::vector<Animator*> animators;
    for (const char* name : {"a", "b", "c", "d"}) {
        animators.push_back(Spawn(controller, name));
    }
    auto* saboteur = GameObject::Create("saboteur")->AddComponent<Saboteur>();
    saboteur->destroyNow = {animators[1]->gameObject()};
    saboteur->destroyAtFrameEnd = {animators[2]->gameObject()};
    auto& module = runtime.Module<engine::AnimatorModule>();

    Step();
    // "b" went at once and "c" at the end of the frame, leaving "a" and "d".
    EXPECT_EQ(module.liveCount(), 2u);
    Animator* late = Spawn(controller, "late");
    // Runs in the first of the next 14 frames, which is also the first frame of "late", so a
    // removal and an addition meet in one frame.
    saboteur->destroyNow = {animators[0]->gameObject()};
    Step(14);

    EXPECT_EQ(module.liveCount(), 2u);
    // "d" has run 1 + 14 = 15 frames, while "late" missed the first one and has 14. The pointers
    // to the three destroyed animators must not be used here.
    EXPECT_NEAR(TimeOf(*animators[3]), 0.25f, kTolerance);
    EXPECT_NEAR(TimeOf(*late), 14.0f / 60.0f, kTolerance);
}

}  // namespace
