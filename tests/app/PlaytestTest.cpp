/*
 * Checks batches of simulated runs and the report made from them. The fixture's tests play real
 * stages through PlayRuns, on one or more workers, and pass the outcomes to Summarize; they
 * compare clear counts, failure groups and times with what the stage's layout dictates. The
 * PlaytestReportTest cases start no simulation: they feed hand-made values and outcomes to the
 * quantile, grouping, formatting and JSON line functions, so the arithmetic can be checked
 * exactly.
 */
#include "HeadlessRunTest.h"
#include "app/PlaytestReport.h"
#include "app/PlaytestWorkers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

class PlaytestTest : public app_tests::HeadlessRunTest {
protected:
    // When PlayRuns fails, the error is recorded as a test failure and an empty list is
    // summarized, so callers still get a report and must assert sizes before they index into it.
    static app::PlaytestReport Play(const app::PlaytestSettings& settings, int jobs) {
        std::string error;
        const auto outcomes = app::PlayRuns(settings, jobs, {}, error);
        EXPECT_TRUE(outcomes) << error;
        return app::Summarize(settings, outcomes.value_or(std::vector<app::RunOutcome>{}));
    }
};

// The expected result must hold at both ends of the skill range: on these two roads the layout
// alone decides whether a run clears.
struct ClearCase {
    const char* stage;
    float skill;
    int cleared;  // of 6 runs
};

TEST_F(PlaytestTest, AnEmptyRoadClearsEveryRunAndAnUnavoidableCrusherNone) {
    for (const ClearCase& c :
         {ClearCase{"empty-road", 0.0f, 6}, ClearCase{"empty-road", 1.0f, 6},
          ClearCase{"crusher-road", 0.0f, 0}, ClearCase{"crusher-road", 1.0f, 0}}) {
        SCOPED_TRACE(std::string(c.stage) + " at skill " + std::to_string(c.skill));
        app::PlaytestSettings settings;
        settings.stage = kHere / "playtest" / (std::string(c.stage) + ".stage.json");
        settings.runs = 6;
        settings.skill = c.skill;
        settings.timeLimit = 30.0;
        const app::PlaytestReport report = Play(settings, 2);
        EXPECT_EQ(report.runs, 6);
        EXPECT_EQ(report.cleared, c.cleared);
        EXPECT_EQ(report.failed, 6 - c.cleared);
        if (c.cleared == 0) {
            // Six identical endings must merge into a single group. The ASSERT also protects
            // front() below.
            ASSERT_EQ(report.failures.size(), 1u) << "every run ends alike";
            const app::FailureGroup& failure = report.failures.front();
            EXPECT_EQ(failure.count, 6);
            EXPECT_EQ(failure.near, "Crusher") << failure.cause;
            ASSERT_TRUE(failure.from);
            // Failures are grouped in stretches 5 m long, and a group carries the start of its
            // stretch: 23 m falls in 20 to 25, so 20. The z checked next is a world position, not
            // a distance along the course.
            EXPECT_EQ(*failure.from, 20.0f) << "the crusher stands 23 m from the start";
            EXPECT_NEAR(failure.z, 24.0f, 1.0f);
            EXPECT_TRUE(report.time.empty());
        } else {
            ASSERT_EQ(report.time.size(), app::kQuantiles.size());
            // 38 m at 6 m/s takes 6.33 s, so a middle time from 5.83 to 6.83 s passes.
            EXPECT_NEAR(report.time[3], 38.0 / 6.0, 0.5) << "38 m at 6 m/s";
            EXPECT_TRUE(report.failures.empty());
        }
    }
}

TEST_F(PlaytestTest, TheSameSeedGivesTheSameReportWhateverTheWorkers) {
    app::PlaytestSettings settings;
    settings.stage = kHere / "../../content/stages/course.stage.json";
    settings.runs = 6;
    settings.skill = 0.0f;
    settings.seed = 7;
    const nlohmann::json alone = app::ReportToJson(Play(settings, 1));
    // Workers may finish in a different order from one batch to the next, so the three-worker
    // batch is played twice against the single-worker report.
    EXPECT_EQ(app::ReportToJson(Play(settings, 3)), alone);
    EXPECT_EQ(app::ReportToJson(Play(settings, 3)), alone);
    // A beginner's hands spread the runs; the pilot's own play every run alike.
    EXPECT_LT(alone["finish"]["time"]["p0"].get<double>(),
              alone["finish"]["time"]["p100"].get<double>());
    // Stage, seed and run count stay as they were; with the skill alone changed, the fastest and
    // slowest clear times must coincide.
    settings.skill = 1.0f;
    const nlohmann::json perfect = app::ReportToJson(Play(settings, 3));
    EXPECT_EQ(perfect["finish"]["time"]["p0"], perfect["finish"]["time"]["p100"]);
    EXPECT_NE(perfect, alone);
}

TEST_F(PlaytestTest, AStageThatCannotBeBuiltFailsThePlaytestWithTheLoadersFindings) {
    struct Case {
        const char* stage;
        const char* finding;
    };
    for (const Case& c : {Case{"no-such.stage.json", "cannot read the file"},
                          Case{"misspelt-road.stage.json", "anchorz"}}) {
        // The loader's message has to reach the caller both with a single job and when several
        // workers meet the same bad stage.
        for (int jobs : {1, 3}) {
            SCOPED_TRACE(std::string(c.stage) + " in " + std::to_string(jobs) + " job(s)");
            app::PlaytestSettings settings;
            settings.stage = kHere / "playtest" / c.stage;
            settings.runs = 4;
            std::string error;
            EXPECT_FALSE(app::PlayRuns(settings, jobs, {}, error));
            EXPECT_NE(error.find(c.stage), std::string::npos) << error;
            EXPECT_NE(error.find(c.finding), std::string::npos) << error;
        }
    }
}

TEST_F(PlaytestTest, TheZombieStageClearsWithACrowdAtTheFinish) {
    app::PlaytestSettings settings;
    settings.stage = kHere / "../../content/stages/zombie.stage.json";
    settings.runs = 2;
    settings.skill = 1.0f;
    const app::PlaytestReport report = Play(settings, 2);
    EXPECT_EQ(report.cleared, 2) << "the runner leaves the state Finish at once for the boss";
    // An empty crowd list would make front() undefined, so the test stops here in that case.
    ASSERT_FALSE(report.crowd.empty());
    EXPECT_GT(report.crowd.front(), 0.0) << "the smallest crowd at the finish";
}

TEST(PlaytestReportTest, QuantilesInterpolateBetweenRanks) {
    struct Case {
        std::vector<double> values;
        double q;
        double expected;
    };
    // The values are unsorted on purpose. For {4, 1, 3, 2} at 0.5 the rank is 0.5 * (4 - 1) = 1.5,
    // halfway between the sorted 2 and 3, giving 2.5. For {10, 20} at 0.25 it is 0.25, giving
    // 12.5. A single value answers for any q, and an empty list gives 0.
    for (const Case& c :
         {Case{{4, 1, 3, 2}, 0.5, 2.5}, Case{{4, 1, 3, 2}, 0.0, 1.0}, Case{{4, 1, 3, 2}, 1.0, 4.0},
          Case{{10, 20}, 0.25, 12.5}, Case{{7}, 0.9, 7.0}, Case{{}, 0.5, 0.0}}) {
        EXPECT_DOUBLE_EQ(app::Quantile(c.values, c.q), c.expected) << c.q;
    }
}

TEST(PlaytestReportTest, FailuresGroupByCauseTrapAndStretchMostCommonFirstAtMostFive) {
    std::vector<app::RunOutcome> runs;
    // Adds count failed runs at the same distance but with z growing by 1 m per run, so that the
    // group's mean z can be told apart from its distance.
    const auto fail = [&runs](const char* cause, const char* near, float distance, int count) {
        for (int i = 0; i < count; ++i) {
            app::RunOutcome run;
            run.cause = cause;
            run.near = near;
            run.distance = distance;
            run.position = {1.0f, 0.0f, distance + static_cast<float>(i)};
            runs.push_back(run);
        }
    };
    fail("fell off the road", "", 12.0f, 3);
    fail("defeated", "Traps/Crusher", 31.0f, 4);
    fail("defeated", "Traps/Crusher", 33.0f, 1);  // same stretch: joins the four
    fail("stuck", "Traps/Fence", 52.0f, 2);
    fail("fell off the road", "", 71.0f, 1);
    fail("fell off the road", "", 88.0f, 1);
    fail("out of time", "", 95.0f, 1);
    app::RunOutcome cleared;
    cleared.cleared = true;
    cleared.time = 20.0;
    cleared.coins = 5;
    runs.push_back(cleared);

    app::PlaytestSettings settings;
    const app::PlaytestReport report = app::Summarize(settings, runs);
    EXPECT_EQ(report.cleared, 1);
    EXPECT_EQ(report.failed, 13);
    // The 13 failures form six groups. The three single ones tie, and the one farthest along, out
    // of time at 95 m, is the one cut.
    ASSERT_EQ(report.failures.size(), 5u);
    EXPECT_EQ(report.failures[0].count, 5);
    EXPECT_EQ(report.failures[0].near, "Traps/Crusher");
    EXPECT_EQ(*report.failures[0].from, 30.0f);
    // Four runs at z 31 to 34 and the joining one at 33 average 32.6.
    EXPECT_NEAR(report.failures[0].z, (31 + 32 + 33 + 34 + 33) / 5.0f, 1e-4f);
    EXPECT_EQ(report.failures[1].cause, "fell off the road");
    EXPECT_EQ(report.failures[2].near, "Traps/Fence");
    // Ties list from the start of the course on.
    EXPECT_EQ(*report.failures[3].from, 70.0f);
    EXPECT_EQ(*report.failures[4].from, 85.0f);
    EXPECT_EQ(report.coins.front(), 5.0);
    const std::string text = app::FormatReport(report);
    EXPECT_NE(text.find("cleared 7.1 % (1 of 14)"), std::string::npos) << text;
    EXPECT_NE(text.find("defeated at Traps/Crusher, 30-35 m along"), std::string::npos) << text;
}

TEST(PlaytestReportTest, OutcomesCrossAPipeUnchangedAndStrangeLinesAreRefused) {
    app::RunOutcome outcome;
    // Neither 1/3 nor 0.1f has an exact short decimal form, so these fields show a loss of digits
    // in the text. The quotes in the name below test escaping.
    outcome.time = 1.0 / 3.0;
    outcome.power = 0.1f;
    outcome.cause = "fell off the road";
    outcome.near = "Traps/\"Odd\" Name";
    outcome.distance = 12.345f;
    outcome.courseLength = 100.0f;
    outcome.position = {1.5f, -2.0f, 0.1f};
    const auto back = app::OutcomeFromJsonLine(app::OutcomeToJsonLine(outcome));
    ASSERT_TRUE(back);
    // Comparing the two lines covers all the fields that are written, without naming them here.
    EXPECT_EQ(app::OutcomeToJsonLine(*back), app::OutcomeToJsonLine(outcome));
    EXPECT_EQ(back->time, outcome.time);
    EXPECT_EQ(back->near, outcome.near);
    EXPECT_EQ(*back->distance, *outcome.distance);
    // In turn: nothing, a cut-off object, the wrong JSON type, an object lacking the other fields,
    // and a number too large for a double.
    for (const char* line : {"", "{", "[]", "{\"cleared\":true}", "{\"cleared\":1e400}"}) {
        EXPECT_FALSE(app::OutcomeFromJsonLine(line)) << line;
    }
}

}  // namespace
