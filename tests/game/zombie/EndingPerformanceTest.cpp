/*
 * Plays the ending's timeline under a simulated clock and checks when music, turn, dance and smoke
 * begin, then covers two components that set up a figure's animator on activation. AddPerformer
 * builds the scene and returns raw pointers, through which the tests watch animator flags, sound,
 * particles and rotation. The timeline tests depend on stepping from the performer's first frame,
 * because marks are counted from there.
 */
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "game/zombie/AnimatorRandomizer.h"
#include "game/zombie/BpmMatching.h"
#include "game/zombie/TurnAndWave.h"
#include "support/CharacterAnimator.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::GameObject;
using game::TurnAndWave;

namespace {

constexpr float kPi = 3.14159265358979f;

// The pointers only observe scene objects, so each is good only while its object lives. Without
// music and smoke, music stays null and smokes stays empty.
struct Performance {
    TurnAndWave* show = nullptr;
    engine::Animator* animator = nullptr;
    engine::AudioSource* music = nullptr;
    std::vector<engine::ParticleSystem*> smokes;
};

// A running, waving performer at the scene root facing `yaw`, with its music and two smoke
// effects that do nothing by themselves.
Performance AddPerformer(float yaw, bool withMusicAndSmoke = true) {
    Performance out;
    GameObject* performer = GameObject::Create("Performer");
    performer->SetActive(false);
    performer->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
    out.animator = performer->AddComponent<engine::Animator>();
    out.animator->SetController(testing_support::MakeCharacterAnimatorController());
    // Both flags start true so that the tests can see the turn clear isRunning and the dance clear
    // isWaving.
    out.animator->SetBool("isRunning", true);
    out.animator->SetBool("isWaving", true);
    out.show = performer->AddComponent<TurnAndWave>();
    if (withMusicAndSmoke) {
        // Built inactive, so that neither sound nor smoke starts on its own.
        GameObject* effects = GameObject::Create("Effects");
        effects->SetActive(false);
        out.music =
            GameObject::Create("Music", effects->transform())->AddComponent<engine::AudioSource>();
        out.music->playOnAwake = false;
        out.music->loop = true;
        // The clip is 22050 silent samples at 22050 Hz, one second long. It loops so that
        // isPlaying stays true long after the start.
        out.music->clip = engine::AudioClip::Create("loop", std::vector<float>(22050, 0.0f), 22050);
        out.show->bgm = out.music;
        for (const char* name : {"Smoke L", "Smoke R"}) {
            auto* smoke = GameObject::Create(name, effects->transform())
                              ->AddComponent<engine::ParticleSystem>();
            smoke->playOnAwake = false;
            out.smokes.push_back(smoke);
            out.show->smokeEffects.emplace_back(smoke);
        }
        // The effects go live before the performer, so its timeline finds them active from its
        // first frame.
        effects->SetActive(true);
    }
    performer->SetActive(true);
    return out;
}

TEST(EndingPerformanceTest, BeatsAreCountedAt116BeatsPerMinute) {
    // A beat lasts 60 / 116 s, so 18 beats are 1080 / 116 = 9.3103 s and half a beat is 0.2586 s.
    EXPECT_FLOAT_EQ(TurnAndWave::Beat18, 9.3103447f);
    EXPECT_FLOAT_EQ(TurnAndWave::Beat12, 6.2068963f);
    EXPECT_FLOAT_EQ(TurnAndWave::Beat4, 2.0689654f);
    EXPECT_FLOAT_EQ(TurnAndWave::Beat1, 0.5172414f);
    EXPECT_FLOAT_EQ(TurnAndWave::Beat1_2, 0.2586207f);
}

// The frames (counting the performer's first frame as 1) in which each mark first shows: the
// first frame whose timeline clock, one frame time per frame, reaches the mark's beat time at
// 116 BPM, not at the 120 BPM the clips were made for. Music at 0.776 s, turn 9.310 s to
// 11.379 s, dance 17.586 s.
struct MarkFrames {
    // Each frame number is the mark's time divided by the frame time, rounded up. At 1/60 s the
    // turn is 9.3103 × 60 = 558.6, so frame 559, and at 0.045 s it is 206.9, so frame 207. The end
    // yaw is the start plus 180, wrapped at 360, so 300 becomes 120.
    float frameTime;
    float startYaw;
    float endYaw;
    int music;
    int turn;
    int turnEnd;
    int dance;
};

TEST(EndingPerformanceTest, MarksLandInTheFrameOfTheirBeat) {
    for (const MarkFrames& c : {MarkFrames{1.0f / 60.0f, 30.0f, 210.0f, 47, 559, 683, 1056},
                                MarkFrames{1.0f / 30.0f, 300.0f, 120.0f, 24, 280, 342, 528},
                                MarkFrames{0.02f, 90.0f, 270.0f, 39, 466, 569, 880},
                                MarkFrames{0.045f, 200.0f, 20.0f, 18, 207, 253, 391}}) {
        SCOPED_TRACE(c.frameTime);
        testing_support::TestContext context;
        const Performance performance = AddPerformer(c.startYaw);
        engine::Animator* animator = performance.animator;
        engine::Transform* performer = performance.show->transform();
        // Zero means not seen yet, which works because frames count from 1. A mark that never
        // comes stays 0 and fails the comparison after the loop.
        int musicFrame = 0;
        int turnFrame = 0;
        int turnEndFrame = 0;
        int danceFrame = 0;
        // The loop runs two frames past the dance, so a slightly late mark is reported with its
        // real frame number instead of 0.
        for (int frame = 1; frame <= c.dance + 2; ++frame) {
            context.Step(1, c.frameTime);
            if (!musicFrame && performance.music->isPlaying()) {
                musicFrame = frame;
            }
            if (!turnFrame && animator->GetBool("isWalking")) {
                turnFrame = frame;
                EXPECT_FALSE(animator->GetBool("isRunning"));
            }
            const float yaw = performer->eulerAngles().y;
            // The tolerance is tight enough to single out the landing frame: at 1/60 s, the frame
            // before is still about 0.017 degrees short because the ease flattens out.
            if (!turnEndFrame && std::abs(engine::math::DeltaAngle(yaw, c.endYaw)) < 1e-3f) {
                turnEndFrame = frame;
            }
            if (turnFrame && !turnEndFrame) {
                // Sine ease in and out on the timeline's clock.
                const float t = (static_cast<float>(frame) * c.frameTime - TurnAndWave::Beat18) /
                                TurnAndWave::Beat4;
                // The cosine turns linear time into the ease: t = 0 gives 0, t = 0.5 gives 0.5,
                // which is 90 degrees, and t = 1 gives 1.
                const float progress = (1.0f - std::cos(kPi * t)) * 0.5f;
                // The wrapped difference keeps a turn that crosses 360, such as 300 to 120,
                // growing steadily from 0 towards 180. Its sign also fixes the direction of the
                // turn.
                EXPECT_NEAR(engine::math::DeltaAngle(c.startYaw, yaw), 180.0f * progress, 0.05f)
                    << frame;
            }
            if (!turnFrame) {
                // Until the turn begins, the performer must hold its starting yaw, so a turn that
                // starts before isWalking is set would fail.
                EXPECT_NEAR(engine::math::DeltaAngle(yaw, c.startYaw), 0.0f, 1e-3f) << frame;
            }
            if (!danceFrame && animator->GetBool("isDancing")) {
                danceFrame = frame;
                EXPECT_FALSE(animator->GetBool("isWalking"));
                EXPECT_FALSE(animator->GetBool("isWaving"));
                EXPECT_TRUE(performance.smokes[0]->isPlaying());
                EXPECT_TRUE(performance.smokes[1]->isPlaying());
            }
            if (!danceFrame) {
                EXPECT_FALSE(performance.smokes[0]->isPlaying()) << frame;
            }
        }
        EXPECT_EQ(musicFrame, c.music);
        EXPECT_EQ(turnFrame, c.turn);
        EXPECT_EQ(turnEndFrame, c.turnEnd);
        EXPECT_EQ(danceFrame, c.dance);
        // The turn is about the vertical axis only.
        EXPECT_NEAR(performer->eulerAngles().x, 0.0f, 1e-3f);
        EXPECT_NEAR(performer->eulerAngles().z, 0.0f, 1e-3f);
    }
}

TEST(EndingPerformanceTest, WithoutMusicOrSmokeThePerformerStillTurnsAndDances) {
    testing_support::TestContext context;
    const Performance performance = AddPerformer(30.0f, false);
    // The dance mark is at 17.586 s, so 17.6 s passes every mark, while the missing music and
    // smoke must not stop the later ones.
    context.Simulate(17.6f);
    EXPECT_NEAR(performance.show->transform()->eulerAngles().y, 210.0f, 1e-3f);
    EXPECT_TRUE(performance.animator->GetBool("isDancing"));
}

TEST(EndingPerformanceTest, TheTimelineOutlivesTheComponentButNotThePerformer) {
    testing_support::TestContext context;
    const Performance first = AddPerformer(0.0f);
    // The transform is fetched first because first.show can't be used once the component is
    // destroyed.
    engine::Transform* performer = first.show->transform();
    // One frame lets the component start its timeline. The test is about a timeline that is
    // already running when the component goes.
    context.Step();
    first.show->DestroyImmediate();
    context.Simulate(17.6f);
    EXPECT_TRUE(first.music->isPlaying());
    EXPECT_NEAR(performer->eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_TRUE(first.animator->GetBool("isDancing"));
    EXPECT_TRUE(first.smokes[0]->isPlaying());

    // A second performer whose object goes mid-turn: nothing more happens, nothing breaks.
    const Performance second = AddPerformer(0.0f);
    context.Simulate(10.0f);
    // At 10 s the second performer is inside its turn, which runs from 9.31 s to 11.38 s.
    engine::Destroy(second.show->gameObject());
    // Eight more seconds reach 18 s, past the dance mark at 17.586 s, so smoke would be playing by
    // now if the timeline had carried on.
    context.Simulate(8.0f);
    EXPECT_FALSE(second.smokes[0]->isPlaying());
}

// The ratio is the target tempo over 120, the tempo the clips were made for: 116 / 120 = 0.9667.
struct TempoCase {
    float targetBpm;
    float ratio;
};

TEST(BpmMatchingTest, ScalesTheWalkRunAndDanceFactorsOnceByTheTempoOver120) {
    for (const TempoCase& c : {TempoCase{120.0f, 1.0f}, TempoCase{60.0f, 0.5f},
                               TempoCase{116.0f, 0.96666664f}, TempoCase{150.0f, 1.25f}}) {
        SCOPED_TRACE(c.targetBpm);
        testing_support::TestContext context;
        GameObject* figure = GameObject::Create("Figure");
        figure->SetActive(false);
        auto* animator = figure->AddComponent<engine::Animator>();
        animator->SetController(testing_support::MakeCharacterAnimatorController());
        // Three different starting factors show that each is scaled from its own value and not
        // overwritten with a common one.
        animator->SetFloat("WalkMultiplier", 1.5f);
        animator->SetFloat("RunMultiplier", 2.0f);
        animator->SetFloat("DanceMultiplier", 0.8f);
        figure->AddComponent<game::BpmMatching>()->targetBpm = c.targetBpm;
        figure->SetActive(true);
        // Several frames show that scaling happens once. At 60 BPM, scaling in each of the three
        // frames would take 1.5 down to 0.1875 instead of 0.75.
        context.Step(3);
        EXPECT_FLOAT_EQ(animator->GetFloat("WalkMultiplier"), 1.5f * c.ratio);
        EXPECT_FLOAT_EQ(animator->GetFloat("RunMultiplier"), 2.0f * c.ratio);
        EXPECT_FLOAT_EQ(animator->GetFloat("DanceMultiplier"), 0.8f * c.ratio);
    }
}

TEST(AnimatorRandomizerTest, PicksEveryCandidateUniformlyAndKeepsTheAuthoredOneWithout) {
    testing_support::TestContext context;
    engine::AnimatorController* authored = testing_support::MakeCharacterAnimatorController();
    std::vector<engine::AnimatorController*> candidates;
    for (int i = 0; i < 3; ++i) {
        candidates.push_back(testing_support::MakeCharacterAnimatorController());
    }
    // Builds a figure offering the first candidateCount candidates, which must not exceed the
    // list's size. The controller is read straight after activation with no frame stepped, so the
    // choice has to be made during activation.
    auto figureWith = [&](std::size_t candidateCount) {
        GameObject* figure = GameObject::Create("Figure");
        figure->SetActive(false);
        auto* animator = figure->AddComponent<engine::Animator>();
        animator->SetController(authored);
        auto* randomizer = figure->AddComponent<game::AnimatorRandomizer>();
        for (std::size_t i = 0; i < candidateCount; ++i) {
            randomizer->animatorCandidates.emplace_back(candidates[i]);
        }
        figure->SetActive(true);
        return animator->controller();
    };

    EXPECT_EQ(figureWith(0), authored);
    // Repeating the single-candidate case would expose a random index that sometimes runs past the
    // end or falls back to the authored controller.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(figureWith(1), candidates[0]);
    }
    // A fixed seed makes the 600 draws repeat from run to run, so the bounds below can't fail by
    // chance now and then.
    engine::Random::InitState(7);
    std::vector<int> picks(candidates.size(), 0);
    for (int i = 0; i < 600; ++i) {
        engine::AnimatorController* chosen = figureWith(candidates.size());
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            // Candidates are compared by address, since all of them come from the same maker
            // function and differ only in identity.
            picks[k] += chosen == candidates[k] ? 1 : 0;
        }
    }
    for (int count : picks) {
        // An even choice gives 600 / 3 = 200 picks each with a standard deviation of about 11.5,
        // so a margin of 50 is more than four deviations wide.
        EXPECT_GT(count, 150);
        EXPECT_LT(count, 250);
    }
}

}  // namespace
