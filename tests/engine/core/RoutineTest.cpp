/*
 * Exercises coroutine routines that components start and the runtime resumes frame by frame: when
 * each kind of wait ends, what stops or fails a routine, and how its outcome reaches callbacks and
 * other routines waiting for it. Small components supply the routine bodies and record how far
 * they got, often with the frame count. Tests set up a TestContext before they create objects and
 * then advance time by hand through Step or Simulate, so entries can be compared with exact
 * frames. A default step lasts 1/60 s.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/CheckTrap.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using engine::GameObject;
using engine::Routine;
using engine::RoutineHandle;
using engine::RoutineOutcome;
using testing_support::Journal;
using testing_support::TestContext;
using Entries = std::vector<std::string>;

namespace {

class Scripted : public engine::Component {
public:
    Journal journal;
    bool gate = false;
    // Awaited again and again by Poll, so one wait object must serve several waits without keeping
    // the time of the last one.
    engine::WaitForSeconds pollWait{0.1f};

    // Passes through three kinds of wait in turn, next frame, scaled seconds and a condition, with
    // an entry after each, so the last entry tells which wait ended last.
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

    // Has no wait, so it finishes inside StartRoutine, before the handle is returned.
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
    // 0.48 s falls short of the 0.5 s wait; the 0.05 s simulated after it brings the sum to 0.53
    // s.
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
    // At half speed each 1/60 s step adds 1/120 s of game time, so the 0.1 s wait needs about 12
    // steps: 11 are too few, 13 enough. The second wait starts when the first ends, so after 22
    // steps it is still pending and after 26 it is over.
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
        // Tells whether the component still exists; once DestroyObject has taken effect the plain
        // pointer must not be used.
        engine::Ref<Scripted> ref(scripted);
        auto handle = scripted->StartRoutine(scripted->Forever());
        std::vector<engine::RoutineOutcome> told;
        handle.OnComplete([&told](engine::RoutineOutcome outcome) { told.push_back(outcome); });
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
        EXPECT_EQ(told, std::vector<engine::RoutineOutcome>{})
            << "not told inside the call that ended it";
        // Gives the runtime the routine points at which to tell the callback and, for
        // DestroyObject, the frame end at which the object goes.
        context.Step(3);
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_EQ(handle.outcome(), engine::RoutineOutcome::Stopped);
        EXPECT_EQ(told, std::vector<engine::RoutineOutcome>{engine::RoutineOutcome::Stopped});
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
    // Calling Immediate only creates the routine; its body does not run until StartRoutine accepts
    // it, hence no second entry.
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
    // One frame of 0.045 s holds two physics steps of 0.02 s, with 0.005 s left over, so the third
    // wait is still pending. During a resume, time() reads the time of that step, not of the
    // frame.
    context.Step(1, 0.045f);
    ASSERT_EQ(waiter->resumedAt.size(), 2u);
    EXPECT_NEAR(waiter->resumedAt[0], 0.02f, 1e-6f);
    EXPECT_NEAR(waiter->resumedAt[1], 0.04f, 1e-6f);
}

const char* NameOf(RoutineOutcome outcome) {
    switch (outcome) {
        case RoutineOutcome::Running:
            return "Running";
        case RoutineOutcome::Succeeded:
            return "Succeeded";
        case RoutineOutcome::Stopped:
            return "Stopped";
        case RoutineOutcome::Failed:
            return "Failed";
    }
    return "?";
}

class Waiter : public engine::Component {
public:
    Journal journal;
    // Must be set by the test once StartRoutine has returned; WaitsForItself reads it.
    RoutineHandle self;

    void Note(const std::string& what) {
        journal.Add(what + "@" + std::to_string(engine::Time::frameCount()));
    }
    // Ends or throws after the given number of resumes: started at frame 1 with frames 2, it
    // writes its entry at frame 3.
    Routine Frames(int frames, bool fail) {
        for (int i = 0; i < frames; ++i) {
            co_await engine::WaitForNextFrame{};
        }
        Note(fail ? "child-throws" : "child-ends");
        if (fail) {
            throw std::runtime_error("child failed");
        }
    }
    // The child is started from within this body, and co_await on its handle gives the child's
    // outcome, which is written with the frame of the resume. A failed child arrives here as a
    // value and is not thrown again.
    Routine Await(std::function<RoutineHandle()> start) {
        const RoutineOutcome outcome = co_await start();
        Note(std::string("resumed:") + NameOf(outcome));
    }
    Routine Immediate() { co_return; }
    Routine Throws() {
        co_await engine::WaitForNextFrame{};
        throw std::runtime_error("boom");
    }
    // The exception comes from the condition rather than the body, and must end the routine in the
    // same way.
    Routine BadCondition() {
        co_await engine::WaitUntil{[]() -> bool { throw std::runtime_error("bad condition"); }};
    }
    Routine WaitsForItself() {
        // StartRoutine runs up to this wait before it returns, so self is not assigned until after
        // it; waiting a frame makes the next line see the real handle.
        co_await engine::WaitForNextFrame{};
        co_await self;
    }
};

Waiter* MakeWaiter(const char* name = "waiter") {
    return GameObject::Create(name)->AddComponent<Waiter>();
}

TEST(RoutineTest, EndsAsFailedWhenItThrowsWithALogLineNamingItsOwnerAndTheFrameGoesOn) {
    struct Case {
        const char* name;
        Routine (Waiter::*routine)();
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"its body throws", &Waiter::Throws,
         "Routine of (anonymous namespace)::Waiter on 'waiter' failed: boom"},
        {"its condition throws", &Waiter::BadCondition,
         "Routine of (anonymous namespace)::Waiter on 'waiter' failed: bad condition"},
        {"it waits for itself", &Waiter::WaitsForItself, "a routine cannot wait for itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        TestContext context;
        testing_support::CheckTrap trap;
        GameObject::Create("bystander")->AddComponent<testing_support::HookRecorder>(&journal, "b");
        Waiter* waiter = MakeWaiter();
        waiter->self = waiter->StartRoutine((waiter->*c.routine)());
        std::vector<RoutineOutcome> told;
        waiter->self.OnComplete([&told](RoutineOutcome outcome) { told.push_back(outcome); });
        EXPECT_EQ(waiter->self.outcome(), RoutineOutcome::Running);
        context.Step();
        // Leaves only entries of the second frame, so the LateUpdate found below shows that this
        // frame ran on to its late stage.
        journal.Clear();
        context.Step();
        EXPECT_EQ(waiter->self.outcome(), RoutineOutcome::Failed);
        EXPECT_EQ(told, std::vector<RoutineOutcome>{RoutineOutcome::Failed});
        EXPECT_THAT(context.log().texts(), testing::Contains(testing::HasSubstr(c.logged)));
        EXPECT_THAT(journal.entries(), testing::Contains("b.LateUpdate")) << "the frame went on";
        EXPECT_EQ(context.runtime().routines().RunningCount(), 0u);
    }
}

TEST(RoutineTest, ARoutineWaitsForAnotherAndGetsItsOutcome) {
    struct Case {
        const char* name;
        // Starts the waiting routine on `waiter` (at frame 1) and steps the frames.
        std::function<void(Waiter&, TestContext&)> run;
        Entries expected;
    };
    const std::vector<Case> cases = {
        {"a child that succeeds resumes it in the same pass",
         [](Waiter& w, TestContext& context) {
             // Started at frame 1, the child takes two frames and ends at 3; the waiter resumes in
             // that same frame, not at 4.
             w.StartRoutine(w.Await([&w] { return w.StartRoutine(w.Frames(2, false)); }));
             context.Step(3);
         },
         {"child-ends@3", "resumed:Succeeded@3"}},
        {"a child that fails",
         [](Waiter& w, TestContext& context) {
             w.StartRoutine(w.Await([&w] { return w.StartRoutine(w.Frames(2, true)); }));
             context.Step(3);
         },
         {"child-throws@3", "resumed:Failed@3"}},
        {"a routine of another object that is destroyed resumes it at the next routine point",
         [](Waiter& w, TestContext& context) {
             Waiter* other = MakeWaiter("other");
             RoutineHandle endless = other->StartRoutine(other->Frames(1000, false));
             w.StartRoutine(w.Await([endless] { return endless; }));
             // Moves to frame 2; Destroy is then asked for, the object goes at the end of frame 3,
             // after that frame's routine point, and the waiter hears of it at frame 4.
             context.Step();
             engine::Destroy(other->gameObject());  // removed at the end of frame 3
             context.Step(3);
         },
         {"resumed:Stopped@4"}},
        {"one already ended is not waited for",
         [](Waiter& w, TestContext& context) {
             // Has ended before anyone waits, so the await gives its outcome without holding the
             // waiter up and the entry carries frame 1, although a step follows.
             RoutineHandle done = w.StartRoutine(w.Immediate());
             w.StartRoutine(w.Await([done] { return done; }));
             context.Step();
         },
         {"resumed:Succeeded@1"}},
        {"a start that was refused reads stopped",
         [](Waiter& w, TestContext& context) {
             Waiter* asleep = MakeWaiter("asleep");
             // An inactive object starts nothing, yet the handle it returns can be awaited and
             // reads Stopped.
             asleep->gameObject()->SetActive(false);
             w.StartRoutine(
                 w.Await([asleep] { return asleep->StartRoutine(asleep->Immediate()); }));
             context.Step();
         },
         {"resumed:Stopped@1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context;
        Waiter* waiter = MakeWaiter();
        context.Step();
        c.run(*waiter, context);
        EXPECT_EQ(waiter->journal.entries(), c.expected);
    }
}

TEST(RoutineTest, CompletionCallbacksRunAtOnceWhenLateAndAreDroppedAtShutdown) {
    // Lives outside the block so that it can still be read, and written by a stray callback, while
    // the context goes down.
    std::vector<RoutineOutcome> told;
    {
        TestContext context;
        Waiter* waiter = MakeWaiter();
        RoutineHandle done = waiter->StartRoutine(waiter->Immediate());
        done.OnComplete([&told](RoutineOutcome outcome) { told.push_back(outcome); });
        EXPECT_EQ(told, std::vector<RoutineOutcome>{RoutineOutcome::Succeeded});
        // A handle that never belonged to a routine counts as stopped and calls back at once.
        RoutineHandle().OnComplete([&told](RoutineOutcome outcome) { told.push_back(outcome); });
        EXPECT_EQ(told, (std::vector<RoutineOutcome>{RoutineOutcome::Succeeded,
                                                     RoutineOutcome::Stopped}));

        // Still running when the block ends, so its callback is pending at shutdown.
        RoutineHandle endless = waiter->StartRoutine(waiter->Frames(1000, false));
        endless.OnComplete([&told](RoutineOutcome outcome) { told.push_back(outcome); });
        context.Step();
    }
    EXPECT_EQ(told.size(), 2u) << "the runtime's shutdown tells no one";
}

}  // namespace
