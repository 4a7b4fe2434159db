/*
 * Drives an engine runtime frame by frame and checks what runs in a frame, in which order and how
 * often. A test builds a TestContext, adds components or systems, calls Step() with a frame count
 * and sometimes a frame length, then reads what was left in a Journal or in a component's fields.
 * The expected numbers rest on frames of 1/60 s and a physics step of 0.02 s unless a test sets
 * others.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::FramePhase;
using engine::GameObject;
using testing_support::HookRecorder;
using testing_support::Journal;
using testing_support::TestContext;
using Entries = std::vector<std::string>;

namespace {

// Keeps the clock values read inside the latest physics step. They have to be taken there: within
// FixedUpdate deltaTime() gives the fixed step, while after Step() returns it gives the frame's
// length.
class StepCounter : public engine::Component {
public:
    int fixedSteps = 0;
    float fixedDelta = 0.0f;
    float fixedTime = 0.0f;
    void FixedUpdate() override {
        ++fixedSteps;
        fixedDelta = engine::Time::deltaTime();
        fixedTime = engine::Time::time();
    }
};

TEST(FrameLoopTest, OneFrameRunsHooksSystemsAndDestructionInOrder) {
    Journal journal;  // outlives the context, whose shutdown still records
    TestContext context;
    auto* recorder = GameObject::Create("actor")->AddComponent<HookRecorder>(&journal);
    auto& runtime = context.runtime();
    for (auto [phase, name] : {std::pair{FramePhase::FrameStart, "FrameStart"},
                               {FramePhase::PhysicsSimulation, "PhysicsSimulation"},
                               {FramePhase::AfterUpdate, "AfterUpdate"},
                               {FramePhase::Animation, "Animation"},
                               {FramePhase::AfterLateUpdate, "AfterLateUpdate"},
                               {FramePhase::Render, "Render"}}) {
        // The init-capture gives the system its own string, since the loop variable is gone by the
        // time a frame runs.
        runtime.AddSystem(phase, 0,
                          [&journal, name = std::string(name)](float) { journal.Add(name); });
    }
    context.Step();  // Start runs in the first frame, which has no physics step yet
    journal.Clear();
    // Requested between frames, the destruction still waits for the end of the next one, so the
    // recorder gets its updates first and OnDisable and OnDestroy come after Render.
    engine::Destroy(recorder);

    context.Step(1, 0.03f);  // time goes from 0.017 to 0.047: steps at 0.02 and 0.04
    EXPECT_EQ(journal.entries(),
              (Entries{"FrameStart", "c.FixedUpdate", "PhysicsSimulation", "c.FixedUpdate",
                       "PhysicsSimulation", "c.Update", "AfterUpdate", "Animation", "c.LateUpdate",
                       "AfterLateUpdate", "Render", "c.OnDisable", "c.OnDestroy"}));
}

TEST(FrameLoopTest, SystemsRunByTheirOrderInsideTheirPhaseNotByWhenTheyWereAdded) {
    Journal journal;
    TestContext context;
    auto& runtime = context.runtime();
    auto add = [&](FramePhase phase, int order, std::string name) {
        return runtime.AddSystem(phase, order, [&journal, name](float) { journal.Add(name); });
    };
    add(FramePhase::AfterUpdate, engine::SystemOrder::Particles, "particles");
    // 450 has to sort after Tweens: the tweens system removes this one during the phase, and an
    // earlier place would let it record itself before that.
    const int doomed = add(FramePhase::AfterUpdate, 450, "doomed");
    bool changed = false;
    runtime.AddSystem(FramePhase::AfterUpdate, engine::SystemOrder::Tweens, [&](float) {
        journal.Add("tweens");
        // The system runs in both frames but the change must happen once; a repeat would add a
        // second "early" and remove an id already gone.
        if (!changed) {
            changed = true;
            add(FramePhase::AfterUpdate, 0, "early");
            runtime.RemoveSystem(doomed);
        }
    });
    add(FramePhase::AfterUpdate, engine::SystemOrder::Particles, "particles-2");
    add(FramePhase::FrameStart, engine::SystemOrder::Audio, "audio");
    add(FramePhase::FrameStart, engine::SystemOrder::Input, "input");

    context.Step();
    EXPECT_EQ(journal.entries(), (Entries{"input", "audio", "tweens", "particles", "particles-2"}))
        << "one added while its phase runs waits; one removed meanwhile is not called";
    journal.Clear();
    // The addition is in force now, and its order 0 puts it ahead of tweens although it was added
    // last.
    context.Step();
    EXPECT_EQ(journal.entries(),
              (Entries{"input", "audio", "early", "tweens", "particles", "particles-2"}));
}

TEST(FrameLoopTest, PhysicsStepsFollowScaledGameTimeAtTheFixedStep) {
    struct Case {
        float timeScale;
        float fixedStep;
        int expectedSteps;
    };
    // Sixty frames of 1/60 s make one second, so the step count is timeScale / fixedStep, for
    // example 0.5 / 0.02 = 25. At scale 0 game time stands still and no step falls due.
    for (const Case& c : {Case{1.0f, 0.02f, 50}, Case{0.5f, 0.02f, 25}, Case{0.0f, 0.02f, 0},
                          Case{1.0f, 0.01f, 100}}) {
        TestContext context;
        engine::Time::SetTimeScale(c.timeScale);
        engine::Time::SetFixedDeltaTime(c.fixedStep);
        auto* counter = GameObject::Create("counter")->AddComponent<StepCounter>();
        context.Step(60);
        EXPECT_EQ(counter->fixedSteps, c.expectedSteps) << "time scale " << c.timeScale;
        // Without a step the counter's fields keep their initial zeros and there is nothing to
        // compare.
        if (c.expectedSteps > 0) {
            EXPECT_FLOAT_EQ(counter->fixedDelta, c.fixedStep);
            EXPECT_NEAR(counter->fixedTime, c.fixedStep * static_cast<float>(c.expectedSteps),
                        1e-5f);
        }
        EXPECT_NEAR(engine::Time::time(), 1.0f * c.timeScale, 1e-4f);
        EXPECT_EQ(engine::Time::frameCount(), 60);
    }
}

TEST(FrameLoopTest, AStallIsClampedSoItCannotTriggerABurstOfSteps) {
    TestContext context;
    auto* counter = GameObject::Create("counter")->AddComponent<StepCounter>();
    // Uncut, a 5 s frame would owe 250 steps. Cut to 1/3 s it owes 0.333 / 0.02 = 16.7, of which
    // 16 are whole.
    context.Step(1, 5.0f);
    EXPECT_EQ(counter->fixedSteps, 16);  // 1/3 s at most
    EXPECT_NEAR(engine::Time::deltaTime(), 1.0f / 3.0f, 1e-6f);
}

TEST(FrameLoopTest, HooksMayDestroyOrCreateObjectsWhileTheLoopRuns) {
    TestContext context;
    class Chaos : public engine::Component {
    public:
        engine::Ref<GameObject> victim;
        int created = 0;
        void Update() override {
            // The Ref turns false once the victim is gone, which keeps later frames from
            // destroying it again.
            if (victim) {
                victim->DestroyImmediate();
            }
            if (created++ < 3) {
                GameObject::Create("new")->AddComponent<Chaos>();
            }
        }
    };
    auto* first = GameObject::Create("first")->AddComponent<Chaos>();
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<Chaos>();
    first->victim = victim;
    context.Step(10);
    EXPECT_FALSE(first->victim);
    // The first object and the three it makes itself come to four; more than that means the
    // spawned ones were updated and spawned in turn.
    EXPECT_GT(context.runtime().ActiveScene().objectCount(), 4u);
}

}  // namespace
