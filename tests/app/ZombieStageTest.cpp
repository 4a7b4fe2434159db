/*
 * Plays the zombie stage without a window, steered either by the autoplay pilot or by a scripted
 * finger, and checks how the run ends. Play sets up the options, builds the session plan from the
 * stage file and returns the simulator's summary. What the summary does not hold, such as when the
 * music starts or how far the boss flies, is gathered by Observe, which runs after each frame and
 * fills a Marks. The process-wide store and log settings are swapped for each test and put back
 * afterwards.
 */
#include "app/Simulator.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/PersistentStore.h"
#include "game/zombie/ZombieStageSceneManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// When the celebration woke, and how far the boss flew.
struct Marks {
    // Times are in engine seconds, and a mark stays empty if its moment never came.
    std::optional<double> celebration;
    std::optional<double> music;
    std::optional<double> turn;
    std::optional<double> dance;
    // The greatest straight-line distance from the starting point, not the length of the path.
    float bossTravel = 0.0f;
};

// Keeps the first time the condition held. Observe calls this every frame, and later frames must
// not move the mark.
void See(std::optional<double>& mark, bool now) {
    if (now && !mark) {
        mark = engine::Time::timeAsDouble();
    }
}

// The shipped zombie stage, played headless from the game's stage list as the game plays it.
class ZombieStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
        timeline_ = std::filesystem::temp_directory_path() /
                    ("runner-zombie-stage-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl");
    }
    void TearDown() override {
        engine::PersistentStore::SetCurrent(nullptr);
        std::filesystem::remove(timeline_);
        engine::Log::SetConsoleEnabled(true);
    }

    // Without input the autoplay pilot plays. With marks, they are filled in while the run goes
    // on.
    app::SimulationSummary Play(std::optional<std::string> input, double seconds,
                                Marks* marks = nullptr) {
        app::SimulationOptions options;
        if (input) {
            std::ofstream(timeline_) << *input;
            options.timeline = timeline_;
        } else {
            options.autoplay = true;
        }
        options.seconds = seconds;
        std::optional<engine::Vec3> bossAtStart;
        if (marks) {
            // Both captures outlive the run: bossAtStart belongs to this call, and marks to the
            // caller.
            options.afterFrame = [marks, &bossAtStart] { Observe(*marks, bossAtStart); };
        }
        const std::filesystem::path stage = std::filesystem::path(__FILE__).parent_path() /
                                            "../../content/stages/zombie.stage.json";
        std::string error;
        std::optional<app::SessionPlan> plan = app::PlanForStage(stage, error);
        EXPECT_TRUE(plan) << error;
        if (!plan) {
            return {};
        }
        auto summary = app::Simulate(options, *plan, nullptr, error);
        EXPECT_TRUE(summary) << error;
        return summary.value_or(app::SimulationSummary{});
    }

    static void Observe(Marks& marks, std::optional<engine::Vec3>& bossAtStart) {
        // Objects are looked up again each frame, as they may not exist yet or may be gone by
        // then. One that is not found leaves its mark unset for that frame.
        auto* manager = engine::FindObjectOfType<game::ZombieStageSceneManager>();
        if (manager && manager->bossZombie) {
            const engine::Vec3 boss =
                manager->bossZombie->gameObject()->transform()->Find("Pelvis")->position();
            // The first position seen becomes the start, and value_or keeps it in every later
            // frame.
            bossAtStart = bossAtStart.value_or(boss);
            marks.bossTravel = std::max(marks.bossTravel, glm::distance(boss, *bossAtStart));
        }
        // The confetti object turning active in the hierarchy is taken as the start of the
        // celebration.
        See(marks.celebration,
            manager && manager->confetti && manager->confetti->activeInHierarchy());
        engine::GameObject* lead = engine::GameObject::Find("Lead Performer");
        auto* animator = lead ? lead->GetComponent<engine::Animator>() : nullptr;
        See(marks.turn, animator && animator->GetBool("isWalking"));
        See(marks.dance, animator && animator->GetBool("isDancing"));
        engine::GameObject* music = engine::GameObject::Find("Music");
        auto* source = music ? music->GetComponent<engine::AudioSource>() : nullptr;
        See(marks.music, source && source->isPlaying());
    }

    std::filesystem::path timeline_;
};

TEST_F(ZombieStageTest, TheAutoplayPilotClearsItAndTheBossFlies) {
    Marks marks;
    const app::SimulationSummary summary = Play(std::nullopt, 76.0, &marks);
    EXPECT_EQ(summary.stageNumber, 2);
    EXPECT_EQ(summary.screen, "cleared");
    EXPECT_EQ(summary.events.count("Event_OnPlayerDefeated"), 0u);
    EXPECT_EQ(summary.events.count("Event_OnHitBossZombie"), 1u);
    EXPECT_EQ(summary.followers, 36) << "the pilot strikes every horde and skirts the power-down";

    EXPECT_GT(marks.bossTravel, 8.0f) << "the boss flew off";
    // This has to stop the test on failure, as the loop below reads the celebration time.
    ASSERT_TRUE(marks.celebration) << "the confetti shows";

    // The performance counts its beats of the 116 BPM music from the celebration's wake.
    struct Beat {
        const char* name;
        // Refers into marks, which outlives the loop.
        const std::optional<double>& seen;
        double beats;
    };
    for (const Beat& beat : {Beat{"the music starts", marks.music, 1.5},
                             Beat{"the lead performer turns", marks.turn, 18.0},
                             Beat{"the lead performer dances", marks.dance, 34.0}}) {
        SCOPED_TRACE(beat.name);
        ASSERT_TRUE(beat.seen);
        // At 116 beats a minute, 1.5 beats are 0.78 s, 18 beats 9.31 s and 34 beats 17.59 s. The
        // tolerance is two frames of 1/60 s, because a mark can only fall on a frame.
        EXPECT_NEAR(*beat.seen - *marks.celebration, beat.beats * 60.0 / 116.0, 2.0 / 60.0);
    }
}

TEST_F(ZombieStageTest, HoldingDownTheMiddleGathersTheCrowdTheStageMeans) {
    // The finger goes down at 0.2 s and neither moves nor lifts, so the runner keeps running
    // without being steered.
    const app::SimulationSummary summary =
        Play(R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 600}
)",
             50.0);
    EXPECT_EQ(summary.events.count("Event_OnPlayerDefeated"), 0u);
    // The crusher behind the runner took the chasing pack; the crowd is the whole horde.
    ASSERT_EQ(summary.events.count("Event_OnZombieDies"), 1u);
    // The entry's value counts the deaths; the check above only shows that the entry exists, and
    // at() would throw without it.
    EXPECT_EQ(summary.events.at("Event_OnZombieDies"), 2);
    EXPECT_EQ(summary.followers, 36);
}

TEST_F(ZombieStageTest, StoppingLetsTheChasingPackCatchTheRunner) {
    struct Case {
        const char* name;
        const char* input;
    };
    // The second script drags from x 540 to 745 in four moves between 17.0 and 17.3 s, and never
    // lifts the finger. The runner is therefore caught because the crusher blocks it, not because
    // it was let go.
    for (const Case& c : {
             Case{"letting go lets the pack catch up",
                  R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 600}
{"t": 8.0, "event": "pointerUp", "x": 540, "y": 600}
)"},
             // 200 pixels of a 1080-wide screen steer 3.2 m right, onto the plate that shuts the
             // crusher ahead; the runner is held at its jaws with the crowd behind it.
             Case{"a drag onto the plate stops the runner at the crusher",
                  R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 600}
{"t": 17.0, "event": "pointerMove", "x": 600, "y": 600}
{"t": 17.1, "event": "pointerMove", "x": 660, "y": 600}
{"t": 17.2, "event": "pointerMove", "x": 720, "y": 600}
{"t": 17.3, "event": "pointerMove", "x": 745, "y": 600}
)"},
         }) {
        SCOPED_TRACE(c.name);
        const app::SimulationSummary summary = Play(c.input, 40.0);
        EXPECT_EQ(summary.screen, "failed");
        EXPECT_GE(summary.events.count("Event_OnPlayerDefeated"), 1u);
        // Being defeated is not enough: the run must not have reached the finish either.
        EXPECT_EQ(summary.events.count("EventName_OnFinished"), 0u);
    }
}

}  // namespace
