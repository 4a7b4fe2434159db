/*
 * Plays the finale stage once and lets several tests examine the recording. PlayFinale() feeds a
 * scripted finger to the simulator, samples the scene after each frame, notes published events
 * with their times and reads from the trace when the clear screen came up. The fixture keeps that
 * recording for the whole suite, and the tests only read it. They look for the first sample that
 * meets a condition and compare its time with those of the finish and the hit, which are events 0
 * and 1.
 */
#include "app/Simulator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rig/CameraRig.h"
#include "engine/store/PersistentStore.h"
#include "game/core/EventManager.h"
#include "game/course/ClosureTrick.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "game/zombie/ZombiePlayerController.h"
#include "game/zombie/ZombieStageSceneManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using engine::Vec3;
using State = game::RunCharacterAnimationController::State;

namespace {

// What one frame of the finale showed.
struct Sample {
    // Game time in seconds, on the same clock as the times of the published events, so the two can
    // be compared directly.
    double t = 0.0;
    Vec3 runner{0.0f};
    State state = State::None;
    std::vector<Vec3> destinations;
    // Empty while the manager gives no pelvis body, which is not the same as a pelvis at rest with
    // speed 0.
    std::optional<float> pelvisSpeed;
    Vec3 pelvis{0.0f};
    bool ragdoll = false;
    bool confetti = false;
    // The sum over the particle systems under the confetti object; it stays 0 while that object is
    // inactive.
    int confettiParticles = 0;
    std::string camera;
    bool blending = false;
    game::ClosureTrick::State fence = game::ClosureTrick::State::Standby;
};

struct Published {
    std::string name;
    double t = 0.0;
};

struct FinaleRun {
    std::vector<Sample> frames;
    std::vector<Published> events;
    // Empty when the clear screen did not come up during the run.
    std::optional<double> clearedAt;
    app::SimulationSummary summary;
};

// An object that is not found leaves its part of the sample at the defaults. State::None is one of
// them, so a search for that state relies on the player being in the scene.
Sample Observe() {
    Sample sample;
    sample.t = engine::Time::timeAsDouble();
    if (auto* player = engine::FindObjectOfType<game::ZombiePlayerController>()) {
        sample.runner = player->transform()->position();
        sample.state = player->CurrentState();
        sample.destinations = player->Destinations();
    }
    if (auto* manager = engine::FindObjectOfType<game::ZombieStageSceneManager>()) {
        if (engine::Rigidbody* pelvis = manager->BossZombiePelvis()) {
            sample.pelvisSpeed = glm::length(pelvis->velocity());
        }
        if (manager->bossZombie) {
            // A boss has to carry the ragdoll component with its pelvis set, since both are used
            // here without a check.
            engine::GameObject* boss = manager->bossZombie->gameObject();
            sample.ragdoll = boss->GetComponent<game::AnimationToRagdoll>()->IsRagdoll();
            sample.pelvis =
                boss->GetComponent<game::AnimationToRagdoll>()->pelvis->transform()->position();
        }
        if (manager->confetti && manager->confetti->activeInHierarchy()) {
            sample.confetti = true;
            for (auto* system :
                 manager->confetti->GetComponentsInChildren<engine::ParticleSystem>()) {
                sample.confettiParticles += system->particleCount();
            }
        }
        if (manager->finishFenceTrick) {
            sample.fence = manager->finishFenceTrick->CurrentState();
        }
    }
    if (auto* brain = engine::FindObjectOfType<engine::CameraBrain>()) {
        // During a blend this is the camera being blended to, which the test of the view relies
        // on.
        if (engine::VirtualCamera* live = brain->ActiveVirtualCamera()) {
            sample.camera = live->gameObject()->name();
        }
        sample.blending = brain->IsBlending();
    }
    return sample;
}

// Plays the finale stage on its own, outside the stage list, as the game would: a finger down
// from 0.1 s, lifted at 5.2 s, just past the finish line.
FinaleRun PlayFinale(double seconds) {
    engine::Log::SetConsoleEnabled(false);
    engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
    // The process id gives test processes that run side by side separate folders, so one does not
    // delete the timeline of another.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("runner-finale-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto timeline = folder / "hold.jsonl";
    // The temporary stream closes at the end of the statement, so the timeline is on disk before
    // the simulator reads it.
    std::ofstream(timeline) << R"({"t": 0.1, "event": "pointerDown", "x": 540, "y": 600}
{"t": 5.2, "event": "pointerUp", "x": 540, "y": 600}
)";
    const auto stage =
        std::filesystem::path(__FILE__).parent_path() / "../../content/stages/finale.stage.json";

    FinaleRun run;
    app::SimulationOptions options;
    options.timeline = timeline;
    options.seconds = seconds;
    options.afterFrame = [&run] { run.frames.push_back(Observe()); };
    // Kept in a variable because the same listener is handed to RemoveListener() later.
    const auto published = engine::Listener<const std::string&, std::string_view>::FromFunction(
        [&run](const std::string& name, std::string_view) {
            run.events.push_back({name, engine::Time::timeAsDouble()});
        });
    game::EventManager::OnAnyTrigger().AddListener(published);

    std::string error;
    std::optional<app::SessionPlan> plan = app::PlanForStage(stage, error);
    // ASSERT macros need a function that returns void. Here a failure is recorded, the steps that
    // depend on the plan are skipped, and the run comes back without frames.
    EXPECT_TRUE(plan) << error;
    std::ostringstream trace;
    if (plan) {
        // -1 means that the stage is not in the list, which is the case the test of the clear
        // screen is about.
        EXPECT_EQ(plan->list.IndexOf(stage), -1);
        auto summary = app::Simulate(options, *plan, &trace, error);
        EXPECT_TRUE(summary) << error;
        if (summary) {
            run.summary = *summary;
        }
    }
    // The listener refers to the local run, so it has to be gone before this function returns;
    // otherwise a later trigger would write through a dangling reference.
    game::EventManager::OnAnyTrigger().RemoveListener(published);
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) {
        const auto entry = nlohmann::json::parse(line, nullptr, false);
        // Entries that do not name a screen read as an empty string and are passed over. The
        // second condition keeps the first time the screen was cleared.
        if (entry.value("screen", "") == "cleared" && !run.clearedAt) {
            run.clearedAt = entry.at("t").get<double>();
        }
    }
    std::filesystem::remove_all(folder);
    engine::PersistentStore::SetCurrent(nullptr);
    engine::Log::SetConsoleEnabled(true);
    return run;
}

// The first frame at or after `from` for which `test` holds.
template <class Test>
const Sample* First(const FinaleRun& run, double from, Test test) {
    for (const Sample& sample : run.frames) {
        // The small margin absorbs rounding in times such as hit - kFrame, so the frame meant by
        // `from` is not skipped. Frames are stored in order of time, so the first match is the
        // earliest; the pointer is good for as long as the run's frames stay unchanged.
        if (sample.t >= from - 1e-9 && test(sample)) {
            return &sample;
        }
    }
    return nullptr;
}

// Used as the tolerance where an expected time falls between two frames.
constexpr double kFrame = 1.0 / 60.0;

// The boss stands at z = 32 facing the runner (-z); the kicking spot is 1.2 in front of it and
// the approach 1.5 further back toward the runner.
const Vec3 kAttack{0, 0, 30.8f};
const Vec3 kApproach{0, 0, 29.3f};

class FinaleStageTest : public ::testing::Test {
protected:
    // Simulating 18 seconds for each test would repeat the same work, so the suite shares one run,
    // made before its first test and deleted after its last.
    static void SetUpTestSuite() { run_ = new FinaleRun(PlayFinale(18.0)); }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static const FinaleRun& run() { return *run_; }

private:
    static inline FinaleRun* run_ = nullptr;
};

TEST_F(FinaleStageTest, TheFinishThenTheHitAreAnnouncedInTurn) {
    std::vector<std::string> names;
    for (const Published& event : run().events) {
        names.push_back(event.name);
    }
    // The exact list also fails on a further event or a repeated one, and the ASSERT protects the
    // indexing below.
    ASSERT_EQ(names, (std::vector<std::string>{"EventName_OnFinished", "Event_OnHitBossZombie"}));
    const double finished = run().events[0].t;
    const double hit = run().events[1].t;

    // The kick begins at the approach point and lands 0.72 s later.
    const Sample* kick =
        First(run(), finished, [](const Sample& s) { return s.state == State::None; });
    ASSERT_NE(kick, nullptr);
    // 0.72 s is 43.2 frames, so the hit cannot fall exactly on it; landing on the 44th frame, at
    // 0.733 s, is within the tolerance.
    EXPECT_NEAR(hit - kick->t, 0.72, kFrame + 1e-6);
    // The runner leaves the line's trigger at about z = 22.8 and kicks within 0.3 of the approach
    // at z = 29.3: some 6.2 units at 5 per second.
    EXPECT_NEAR(kick->t - finished, 6.2 / 5.0, 0.1);
}

TEST_F(FinaleStageTest, TheRunnerWalksToTheTwoPointsBeforeTheBossWithoutAFinger) {
    // at() throws when the run published no event, so the test fails here instead of reading past
    // the end.
    const double finished = run().events.at(0).t;
    const Sample* atFinish = First(run(), finished, [](const Sample&) { return true; });
    ASSERT_NE(atFinish, nullptr);
    ASSERT_EQ(atFinish->destinations.size(), 2u) << "set as the finish is announced";
    EXPECT_NEAR(glm::distance(atFinish->destinations[0], kApproach), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(atFinish->destinations[1], kAttack), 0.0f, 1e-3f);
    EXPECT_EQ(atFinish->fence, game::ClosureTrick::State::BeingClosed);

    const Sample* kick =
        First(run(), finished, [](const Sample& s) { return s.state == State::None; });
    ASSERT_NE(kick, nullptr);
    EXPECT_GT(kick->t, 5.2) << "the finger is lifted before the runner gets there";
    // Within reach of the approach (0.3), give or take a frame of walking.
    const Vec3 flat(kick->runner.x, 0.0f, kick->runner.z);
    // One frame of walking at 5 per second is 5 / 60, about 0.083, so the limit is about 0.383.
    // Height is left out because the point lies at y = 0.
    EXPECT_LT(glm::distance(flat, kApproach), 0.3f + 5.0f * kFrame);

    // It stops on the kicking spot and stays there.
    const Sample& last = run().frames.back();
    EXPECT_LT(glm::distance(Vec3(last.runner.x, 0, last.runner.z), kAttack), 0.35f);
    // A sample from one second before the end; the same position in both shows that the runner
    // stands still.
    const Sample* second = First(run(), last.t - 1.0, [](const Sample&) { return true; });
    EXPECT_NEAR(glm::distance(second->runner, last.runner), 0.0f, 1e-3f);
    EXPECT_EQ(last.fence, game::ClosureTrick::State::Closed);
}

TEST_F(FinaleStageTest, TheBossFliesAndTheConfettiWaitsUntilItRests) {
    const double hit = run().events.at(1).t;
    // The frame before the hit, with the boss not yet a ragdoll; its pelvis is the point from
    // which the flight is measured.
    const Sample* before = First(run(), hit - kFrame, [](const Sample&) { return true; });
    const Sample* struck = First(run(), hit, [](const Sample& s) { return s.ragdoll; });
    ASSERT_NE(struck, nullptr);
    // The boss turns into a ragdoll in the same frame in which the hit is announced.
    EXPECT_NEAR(struck->t, hit, 1e-6);
    ASSERT_TRUE(struck->pelvisSpeed);
    EXPECT_GT(*struck->pelvisSpeed, 5.0f) << "knocked away";
    EXPECT_FALSE(before->ragdoll);

    const Sample* lit = First(run(), 0.0, [](const Sample& s) { return s.confetti; });
    ASSERT_NE(lit, nullptr);
    EXPECT_GT(glm::distance(lit->pelvis, before->pelvis), 8.0f) << "the boss flew off";
    // The last frame the pelvis moved faster than 0.1, from the check's start on.
    double moving = hit + 0.5;
    // Goes through the frames without stopping at a match, so the time left in the variable is
    // that of the latest one.
    for (const Sample& sample : run().frames) {
        if (sample.t >= hit + 0.5 && sample.t < lit->t && sample.pelvisSpeed &&
            *sample.pelvisSpeed > 0.1f) {
            moving = sample.t;
        }
    }
    // Had the pelvis been at rest from the start of the check, the variable would still hold hit +
    // 0.5 and fail here.
    EXPECT_GT(moving, hit + 1.0) << "the boss was still sliding when the check began";
    // The first frame at rest comes one frame after the last moving one, and the confetti 1.2 s
    // later: about 1.217 s in all, give or take a frame.
    EXPECT_NEAR(lit->t - moving, kFrame + 1.2, kFrame + 1e-6);

    const Sample* bursting = First(run(), lit->t + 0.3, [](const Sample&) { return true; });
    ASSERT_NE(bursting, nullptr);
    EXPECT_GT(bursting->confettiParticles, 100);
}

TEST_F(FinaleStageTest, TheViewPassesFromTheChaseToTheBossToTheFlight) {
    const double finished = run().events.at(0).t;
    const double hit = run().events.at(1).t;
    struct Expected {
        double from;
        const char* camera;
    };
    for (const Expected& e : {Expected{0.5, "Follow Camera"}, Expected{finished, "Boss Camera"},
                              Expected{hit, "Flight Camera"}}) {
        SCOPED_TRACE(e.camera);
        // The first sample at or after the event, so the camera has to have changed by then.
        const Sample* shown = First(run(), e.from, [](const Sample&) { return true; });
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->camera, e.camera);
        // The first entry, at 0.5 s, is the opening view and follows no event, so a blend is asked
        // for only at the other two.
        if (e.from > 0.5) {
            EXPECT_TRUE(shown->blending) << "the rig blends to it";
        }
    }
}

// Outside the stage list the clear screen waits for the finale: the kick, the flight and the
// confetti until its last particle has fallen.
TEST_F(FinaleStageTest, TheClearScreenWaitsUntilTheConfettiHasFallen) {
    ASSERT_TRUE(run().clearedAt) << "a runner that walks on past the finish still clears";
    const Sample* lit = First(run(), 0.0, [](const Sample& s) { return s.confetti; });
    ASSERT_NE(lit, nullptr);
    // The search starts one frame after the confetti appears, because the count may still be 0 in
    // the frame that switches it on.
    const Sample* fallen =
        First(run(), lit->t + kFrame, [](const Sample& s) { return s.confettiParticles == 0; });
    ASSERT_NE(fallen, nullptr);
    EXPECT_GT(fallen->t - lit->t, 2.0) << "the burst is seen to fall";
    // The screen has to come up in the very frame in which the count reaches 0.
    EXPECT_NEAR(*run().clearedAt, fallen->t, 1e-6);
    EXPECT_EQ(run().summary.screen, "cleared");
    EXPECT_EQ(run().summary.followers, 7) << "the whole horde joined the crowd";
}

}  // namespace
