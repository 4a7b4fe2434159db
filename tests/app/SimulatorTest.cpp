/*
 * Runs small stages headlessly through app::Simulate and checks the summary it returns and the
 * trace it writes. A builder callback fills the scene and returns true, or sets a message and
 * returns false, while the options carry the timeline, the time limit, the watched paths and the
 * event that ends the run. Timelines are written to the fixture's folder before the simulation
 * that reads them. Repeatability is checked by running the same options twice and comparing whole
 * traces, and by replaying a recorded live session.
 */
#include "HeadlessRunTest.h"
#include "app/ObjectPath.h"
#include "app/Simulator.h"
#include "app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputRecorder.h"
#include "engine/store/PersistentStore.h"
#include "game/core/EventManager.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "game/runner/RunCharacterController.h"
#include "game/zombie/FollowerCharacterController.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

using State = game::RunCharacterAnimationController::State;

namespace {

// Walks forward while the Up key is held and announces when it passes z = 1.5.
class KeyWalker : public game::RunCharacterAnimationController {
public:
    // Moves once per physics step, so the distance depends on the steps run while the key is held
    // and not on the frame rate. At 2 units per second a step of 0.02 s adds 0.04, and 50 steps
    // add 2.0.
    void FixedUpdate() override {
        RunCharacterAnimationController::FixedUpdate();
        const bool walk = engine::Input::GetKey(engine::KeyCode::UpArrow);
        SetCurrentState(walk ? State::Walking : State::Idling);
        if (walk) {
            transform()->Translate({0, 0, speed * engine::Time::deltaTime()});
        }
        // The walker stays beyond 1.5 once it is there, so without the flag every later step would
        // log and trigger again. The test stands outside the walking branch and looks only at the
        // position.
        if (!announced_ && transform()->position().z >= 1.5f) {
            announced_ = true;
            engine::Log::Info("walker passed z=1.5");
            game::EventManager::Instance()->TriggerEvent("Walker_Passed");
        }
    }

private:
    bool announced_ = false;
};

// Cannot fail, so the message parameter stays unnamed. Parenting the walker to the root is what
// makes its path "Stage/Walker".
bool BuildWalkerStage(std::string&) {
    engine::GameObject* root = engine::GameObject::Create("Stage");
    engine::GameObject* walker = engine::GameObject::Create("Walker", root->transform());
    walker->AddComponent<KeyWalker>()->speed = 2.0f;
    return true;
}

class SimulatorTest : public app_tests::HeadlessRunTest {
protected:
    // Each call overwrites the same file. The stream is a temporary that closes at the end of its
    // statement, so the text is on disk before the path is returned.
    std::filesystem::path WriteTimeline(const std::string& text) {
        auto path = folder_ / "timeline.jsonl";
        std::ofstream(path) << text;
        return path;
    }
};

constexpr const char* kHoldUp = R"({"t": 0.5, "event": "keyDown", "key": "Up"}
{"t": 1.5, "event": "keyUp", "key": "Up"}
)";

TEST_F(SimulatorTest, TimelineDrivesTheStageAndTheTraceShowsTheMotion) {
    app::SimulationOptions options;
    options.timeline = WriteTimeline(kHoldUp);
    options.seconds = 2.0;
    options.watch = {"Stage/Walker"};
    std::ostringstream trace;
    std::string error;
    auto summary = app::Simulate(options, BuildWalkerStage, &trace, error);
    ASSERT_TRUE(summary) << error;

    EXPECT_NEAR(summary->gameTime, 2.0, 1e-6);
    // 120 frames over 2.0 s means that the simulation advances 1/60 s per frame.
    EXPECT_EQ(summary->frames, 120);
    ASSERT_EQ(summary->watched.size(), 1u);
    // Held from the frame reaching 0.5 s to the frame reaching 1.5 s: 50 physics steps at 2 u/s.
    EXPECT_NEAR(summary->watched[0].position.z, 2.0f, 0.05f);
    EXPECT_EQ(summary->watched[0].state, "Idling");
    // Compares the whole map, so a second crossing event or any other counted event fails the test
    // too.
    EXPECT_EQ(summary->events, (std::map<std::string, int>{{"Walker_Passed", 1}}));

    std::string frame40;  // t = 0.667: walking
    std::string line;
    std::istringstream lines(trace.str());
    bool sawLog = false;
    while (std::getline(lines, line)) {
        // The comma after 40 keeps frames such as 400 from matching, and "objects" picks the line
        // with the watched objects from any others of that frame.
        if (line.starts_with("{\"frame\":40,") && line.find("objects") != std::string::npos) {
            frame40 = line;
        }
        sawLog = sawLog || line.find("\"log\":\"walker passed z=1.5\"") != std::string::npos;
    }
    EXPECT_NE(frame40.find("\"state\":\"Walking\""), std::string::npos) << frame40;
    EXPECT_NE(frame40.find("\"path\":\"Stage/Walker\""), std::string::npos);
    EXPECT_TRUE(sawLog);
}

TEST_F(SimulatorTest, SameInputsGiveAByteIdenticalTraceAndAnEventCanEndTheRun) {
    app::SimulationOptions options;
    options.timeline = WriteTimeline(kHoldUp);
    // Only a ceiling: the walk starts at 0.5 s and needs 1.5 / 2 = 0.75 s to reach the mark, so
    // the event comes at about 1.25 s, while the key is still held.
    options.seconds = 5.0;
    options.untilEvent = "Walker_Passed";
    // The second path matches nothing in the stage. It still gets its own entry in the summary, in
    // the order given here, with found left false.
    options.watch = {"Stage/Walker", "Stage/Nobody"};
    std::string traces[2];
    // Each pass builds the stage anew, so state left over from the first run would show as a
    // difference between the traces.
    for (std::string& text : traces) {
        std::ostringstream trace;
        std::string error;
        auto summary = app::Simulate(options, BuildWalkerStage, &trace, error);
        ASSERT_TRUE(summary) << error;
        EXPECT_TRUE(summary->stoppedByEvent);
        EXPECT_LT(summary->gameTime, 1.5) << "stopped in the frame of the event";
        EXPECT_FALSE(summary->watched[1].found);
        text = trace.str();
    }
    // Two empty traces would also be equal, so this keeps the comparison below from passing on
    // nothing.
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(SimulatorTest, ARecordedSessionReplaysFrameForFrame) {
    // A live session with uneven frames; input arrives at frame starts, as a window pumps it.
    const float frameTimes[] = {1.0f / 60, 1.0f / 30, 1.0f / 45, 0.02f};
    engine::Vec3 livePosition{0.0f};
    int liveFrames = 0;
    const auto recording = folder_ / "session.jsonl";
    {
        // The live runtime ends with this block, before Simulate builds the same stage again.
        // Whatever the comparison needs is copied out before then.
        engine::Runtime runtime;
        std::string unused;
        BuildWalkerStage(unused);
        int frame = 0;
        // Captures the loop counter by reference, so the source sees the frame about to run. The
        // key is down for frames 10 to 46 and again from 60 to the end.
        runtime.Module<engine::InputModule>().AddSource([&frame](double) {
            if (frame == 10) {
                engine::InputDevice::PressKey(engine::KeyCode::UpArrow);
            } else if (frame == 47) {
                engine::InputDevice::ReleaseKey(engine::KeyCode::UpArrow);
            } else if (frame == 60) {
                engine::InputDevice::PressKey(engine::KeyCode::UpArrow);
            }
        });
        // Made before the first frame, so that the recording covers the whole session.
        engine::InputRecorder recorder(runtime);
        for (; frame < 90; ++frame) {
            runtime.Frame(frameTimes[frame % 4]);
        }
        livePosition = app::FindByPath("Stage/Walker")->transform()->position();
        liveFrames = engine::Time::frameCount();
        std::string error;
        ASSERT_TRUE(recorder.Save(recording, error)) << error;
    }

    app::SimulationOptions options;
    options.timeline = recording;
    options.watch = {"Stage/Walker"};
    std::string error;
    // No time limit: the replay ends with the recording's last frame.
    auto summary = app::Simulate(options, BuildWalkerStage, nullptr, error);
    ASSERT_TRUE(summary) << error;
    EXPECT_EQ(summary->frames, liveFrames);
    // Guards against two walkers that both stood still. The 67 held frames average about 0.023 s,
    // which gives roughly 3 units.
    EXPECT_GT(livePosition.z, 0.5f);
    // Compared without a tolerance: the replay must repeat the uneven frame times as well as the
    // input to land on the same position.
    EXPECT_EQ(summary->watched[0].position, livePosition);
}

TEST_F(SimulatorTest, SummaryCountsFollowersThatHaveATarget) {
    auto buildCrowd = [](std::string&) {
        testing_support::NameRoadLayer();
        testing_support::AddRoadSection({0, 0, -10}, 0, 20, 40);
        auto* leader = testing_support::AddRunner<game::RunCharacterController>({0, 0, 0});
        // The followers at -2 and 2 get the leader as target and the one at 4 gets none, hence the
        // expected count of 2.
        for (float x : {-2.0f, 2.0f, 4.0f}) {
            auto* follower =
                testing_support::AddRunner<game::FollowerCharacterController>({x, 0, -3});
            follower->gameObject()->SetTag("Untagged");
            if (x < 3.0f) {
                follower->followTarget = leader->transform();
            }
        }
        return true;
    };
    app::SimulationOptions options;
    options.seconds = 0.5;
    std::string error;
    auto summary = app::Simulate(options, buildCrowd, nullptr, error);
    ASSERT_TRUE(summary) << error;
    EXPECT_EQ(summary->followers, 2) << "the one without a target is a standing character";
    EXPECT_NE(app::FormatSummary(*summary).find("followers 2"), std::string::npos);
}

TEST_F(SimulatorTest, AFrameThatThrowsLeavesNoObserverOnTheBus) {
    // Throws from its first update, so the exception leaves Simulate in the middle of a run.
    class Faulty : public engine::Component {
    public:
        void Update() override { throw std::runtime_error("frame failed"); }
    };
    auto buildFaulty = [](std::string&) {
        engine::GameObject::Create("faulty")->AddComponent<Faulty>();
        return true;
    };
    // Taken as a baseline because other listeners may already be registered; only a change in the
    // count matters.
    const std::size_t listening = game::EventManager::OnAnyTrigger().ListenerCount();
    app::SimulationOptions options;
    options.seconds = 0.5;
    std::ostringstream trace;
    std::string error;
    EXPECT_THROW(app::Simulate(options, buildFaulty, &trace, error), std::runtime_error);
    EXPECT_EQ(game::EventManager::OnAnyTrigger().ListenerCount(), listening);
}

TEST_F(SimulatorTest, UnreadableTimelineOrStageIsRefusedWithAClearMessage) {
    app::SimulationOptions options;
    options.timeline = WriteTimeline("{\"t\": 0, \"event\": \"keyDown\", \"key\": \"Upp\"}\n");
    std::string error;
    EXPECT_FALSE(app::Simulate(options, BuildWalkerStage, nullptr, error));
    // The message has the form path:line: fault, with lines counted from 1.
    EXPECT_EQ(error, options.timeline->string() + ":1: unknown key \"Upp\"");

    // Drops the bad timeline, so that the builder is the only thing left to fail. Its message must
    // come through unchanged.
    options.timeline.reset();
    auto brokenStage = [](std::string& message) {
        message = "stage.json: broken";
        return false;
    };
    EXPECT_FALSE(app::Simulate(options, brokenStage, nullptr, error));
    EXPECT_EQ(error, "stage.json: broken");
}

TEST_F(SimulatorTest, AutoplaySteersTheRunnerToTheRoadsCentre) {
    auto buildOffCentre = [](std::string&) {
        testing_support::NameRoadLayer();
        // The road is 6 wide, so its edges are at x = -3 and 3, and the runner starting at 2.2 has
        // 0.8 to spare on that side.
        testing_support::AddRoadSection({0, 0, -1}, 0, 6, 300);
        auto* runner = testing_support::AddRunner<game::RunCharacterController>({2.2f, 0, 0});
        runner->autoWalking = true;
        runner->speed = 4.0f;
        return true;
    };
    app::SimulationOptions options;
    options.autoplay = true;
    options.seconds = 4.0;
    options.watch = {"Runner"};
    std::string error;
    auto summary = app::Simulate(options, buildOffCentre, nullptr, error);
    ASSERT_TRUE(summary) << error;
    ASSERT_TRUE(summary->watched[0].found);
    EXPECT_NEAR(summary->watched[0].position.x, 0.0f, 0.3f);
    // Four seconds at 4 units per second give 16 units from z = 0, which leaves 2 units of slack
    // for steering and starting up.
    EXPECT_GT(summary->watched[0].position.z, 14.0f) << "it kept running";
    EXPECT_EQ(summary->watched[0].state, "Running");
}

}  // namespace

namespace {

// Built from the path this source was compiled under, so the source tree must still be there when
// the tests run.
std::filesystem::path ShippedStage(const char* name) {
    return std::filesystem::path(__FILE__).parent_path() / "../../content/stages" / name;
}

TEST_F(SimulatorTest, ShippedFirstStageIsFinishedByTheAutoplayPilotTheSameWayEachTime) {
    app::SimulationOptions options;
    options.autoplay = true;
    // A run that reaches this limit still returns a summary, so stoppedByEvent is what tells a
    // finish from running out of time.
    options.seconds = 40.0;
    options.untilEvent = "EventName_OnFinished";
    options.watch = {"Player"};
    std::string traces[2];
    for (std::string& text : traces) {
        std::ostringstream trace;
        std::string error;
        auto summary = app::Simulate(
            options, app::StageFileBuilder(ShippedStage("first-run.stage.json")), &trace, error);
        ASSERT_TRUE(summary) << error;
        EXPECT_TRUE(summary->stoppedByEvent) << "the runner reached the finish line";
        EXPECT_EQ(summary->watched[0].state, "Finish");
        EXPECT_GT(summary->watched[0].position.x, 39.0f) << "round the curve, down the straight";
        text = trace.str();
    }
    EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
