#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::Routine;
using testing_support::Journal;
using testing_support::TestContext;
using Entries = std::vector<std::string>;

namespace {

class Scripted : public engine::Component {
public:
    Journal journal;
    bool gate = false;
    engine::WaitForSeconds pollWait{0.1f};

    Routine Steps() {
        journal.Add("begin@" + std::to_string(engine::Time::frameCount()));
        co_await engine::WaitForNextFrame{};
        journal.Add("frame@" + std::to_string(engine::Time::frameCount()));
        co_await engine::WaitForSeconds{0.5f};
        journal.Add("seconds");
        co_await engine::WaitUntil{[this] { return gate; }};
        journal.Add("gate");
    }

    Routine Poll(int times) {
        for (int i = 0; i < times; ++i) {
            co_await pollWait;
            journal.Add("poll");
        }
    }

    Routine Forever() {
        for (;;) {
            co_await engine::WaitForNextFrame{};
            journal.Add("tick");
        }
    }

    Routine Immediate() {
        journal.Add("done");
        co_return;
    }
};

Scripted* MakeScripted() {
    return GameObject::Create("scripted")->AddComponent<Scripted>();
}

TEST(RoutineTest, RunsAtOnceToItsFirstWaitThenResumesOnFramesTimeAndConditions) {
    TestContext context;
    Scripted* scripted = MakeScripted();
    context.Step();
    auto handle = scripted->StartRoutine(scripted->Steps());
    EXPECT_EQ(scripted->journal.entries(), Entries{"begin@1"});
    EXPECT_TRUE(handle.IsRunning());

    context.Step();
    EXPECT_EQ(scripted->journal.entries().back(), "frame@2");
    context.Simulate(0.48f);
    EXPECT_EQ(scripted->journal.entries().size(), 2u) << "half a second has not yet passed";
    context.Simulate(0.05f);
    EXPECT_EQ(scripted->journal.entries().back(), "seconds");
    context.Step(5);
    EXPECT_TRUE(handle.IsRunning());
    scripted->gate = true;
    context.Step();
    EXPECT_EQ(scripted->journal.entries().back(), "gate");
    EXPECT_FALSE(handle.IsRunning());
}

TEST(RoutineTest, WaitForSecondsCountsScaledGameTimeAndCanBeReused) {
    TestContext context;
    Scripted* scripted = MakeScripted();
    engine::Time::SetTimeScale(0.5f);
    scripted->StartRoutine(scripted->Poll(2));
    context.Step(11);  // 11/120 s of game time at half speed
    EXPECT_TRUE(scripted->journal.entries().empty());
    context.Step(2);
    EXPECT_EQ(scripted->journal.entries(), Entries{"poll"});
    context.Step(9);
    EXPECT_EQ(scripted->journal.entries(), Entries{"poll"}) << "each await starts a fresh wait";
    context.Step(4);
    EXPECT_EQ(scripted->journal.entries(), (Entries{"poll", "poll"}));
}

TEST(RoutineTest, StopsWhenItsObjectIsDeactivatedOrDestroyedOrItsHandleStops) {
    enum class Ending { Deactivate, DestroyObject, Handle, StopAll };
    for (Ending ending :
         {Ending::Deactivate, Ending::DestroyObject, Ending::Handle, Ending::StopAll}) {
        TestContext context;
        Scripted* scripted = MakeScripted();
        engine::Ref<Scripted> ref(scripted);
        auto handle = scripted->StartRoutine(scripted->Forever());
        context.Step();
        ASSERT_EQ(scripted->journal.entries().size(), 1u);
        switch (ending) {
            case Ending::Deactivate:
                scripted->gameObject()->SetActive(false);
                break;
            case Ending::DestroyObject:
                engine::Destroy(scripted->gameObject());
                break;
            case Ending::Handle:
                handle.Stop();
                break;
            case Ending::StopAll:
                scripted->StopAllRoutines();
                break;
        }
        context.Step(3);
        EXPECT_FALSE(handle.IsRunning());
        if (ref) {
            scripted->gameObject()->SetActive(true);
            context.Step(2);
            EXPECT_EQ(scripted->journal.entries().size(), 1u) << "a stopped routine stays stopped";
        }
        EXPECT_EQ(context.runtime().routines().RunningCount(), 0u);
    }
}

TEST(RoutineTest, RoutineOnAnInactiveObjectDoesNotStartAndAFinishedOneEndsAtOnce) {
    TestContext context;
    Scripted* scripted = MakeScripted();
    auto immediate = scripted->StartRoutine(scripted->Immediate());
    EXPECT_EQ(scripted->journal.entries(), Entries{"done"});
    EXPECT_FALSE(immediate.IsRunning());

    scripted->gameObject()->SetActive(false);
    auto refused = scripted->StartRoutine(scripted->Immediate());
    EXPECT_FALSE(refused.IsRunning());
    EXPECT_EQ(scripted->journal.entries(), Entries{"done"});
}

TEST(RoutineTest, PhysicsStepWaitResumesAfterTheNextStep) {
    TestContext context;
    class StepWaiter : public engine::Component {
    public:
        std::vector<float> resumedAt;
        Routine Run() {
            for (int i = 0; i < 3; ++i) {
                co_await engine::WaitForPhysicsStep{};
                resumedAt.push_back(engine::Time::time());
            }
        }
    };
    auto* waiter = GameObject::Create("waiter")->AddComponent<StepWaiter>();
    waiter->StartRoutine(waiter->Run());
    context.Step(1, 0.045f);
    ASSERT_EQ(waiter->resumedAt.size(), 2u);
    EXPECT_NEAR(waiter->resumedAt[0], 0.02f, 1e-6f);
    EXPECT_NEAR(waiter->resumedAt[1], 0.04f, 1e-6f);
}

}  // namespace
