/*
 * Plays a stage once from a derived seed and turns what happens into one outcome. PlayRun seeds
 * the random numbers, builds a runtime and a session, hooks a pilot into the input module and then
 * steps frames of a fixed length. After each frame RunWatch looks at the screen, the runner's
 * state and the finish event, and decides whether the run is over and why. Once the prompt has
 * gone, a finish counts before a failed stage, that before a lack of headway, and the time limit
 * comes last. The watch must be built after the session has begun, because it looks up the course
 * and the runner in the scene.
 */
#include "app/PlaytestRun.h"

#include "app/CourseMarks.h"
#include "app/CourseProgress.h"
#include "app/GameSession.h"
#include "app/HumanPilot.h"
#include "app/Simulator.h"
#include "app/StageList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/runner/RunCharacterController.h"
#include "game/services/RuntimeInitializer.h"

namespace app {
namespace {

using State = game::RunCharacterAnimationController::State;

// Game seconds within which the runner must gain kHeadway; reaching this figure without it ends
// the run as stuck.
constexpr double kStuckAfter = 5.0;
// Headway that counts, in metres: less is shuffling on the spot.
constexpr float kHeadway = 1.0f;
// A trap or zombie this close (horizontally, to its bounds) when trouble begins is its cause.
constexpr float kCauseReach = 2.0f;

std::uint32_t Mix(std::uint64_t value) {
    // splitmix64's finaliser: neighbouring seeds and indices give unrelated runs.
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    // Keeps bits 16 to 47 of the mixed value.
    return static_cast<std::uint32_t>((value ^ (value >> 31)) >> 16);
}

// Where a runner stands and how far along the course that is.
struct Place {
    engine::Vec3 position{0.0f};
    std::optional<float> distance;
};

// Follows one run and fills in its outcome. The listener captures this, so a copy would leave a
// listener pointing at the wrong watch; hence no copying. The session and the settings are held by
// reference and must outlive it.
class RunWatch {
public:
    RunWatch(GameSession& session, const PlaytestSettings& settings)
        : session_(session),
          settings_(settings),
          course_(CourseProgress::OfActiveScene()),
          runner_(engine::FindObjectOfType<game::RunCharacterController>()),
          finished_(engine::Listener<>::FromFunction([this] { heardFinish_ = true; })) {
        outcome_.courseLength = course_.length();
        game::EventManager::Instance()->StartListening(game::EventNames::OnFinished, finished_);
    }
    ~RunWatch() {
        game::EventManager::Instance()->StopListening(game::EventNames::OnFinished, finished_);
    }
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;

    // After each frame; true once the run is over.
    bool Over() {
        const double now = engine::Time::timeAsDouble();
        const StageFlow::Screen screen = session_.screen();
        // The run's clock does not start at the prompt, but the time limit already applies. A run
        // that never leaves the prompt ends as out of time with a time of 0.
        if (screen == StageFlow::Screen::Prompt) {
            return OutOfTime(now);
        }
        // Set once, in the first frame past the prompt; later frames keep the value.
        startedAt_ = startedAt_.value_or(now);
        game::RunCharacterController* runner = runner_.get();
        if (!runner) {
            // There is no runner left to ask for a position, so the place seen in an earlier frame
            // stands in.
            return Fail("runner gone", now, lastPlace_);
        }
        const Place place = PlaceOf(*runner);
        const State state = runner->CurrentState();
        // The finish as the game announces it: a runner may leave the state Finish in the same
        // frame (the zombie player walks on to the boss), and the clear screen still follows.
        if (heardFinish_) {
            outcome_.cleared = true;
            Note(now, place);
            return true;
        }
        if (state == State::Dead || state == State::Falling) {
            // Only the first frame of trouble is recorded. The marks are taken then too, so that
            // the cause is sought among the hazards as they stood at that moment and not when the
            // failed screen appears.
            if (!trouble_) {
                trouble_ = Trouble{state == State::Dead ? "defeated" : "fell off the road", now,
                                   place, MarksOfActiveScene()};
            }
        } else {
            // A runner that recovers, for example by landing after a short fall, starts afresh: a
            // later failure is not dated back to this one.
            trouble_.reset();
        }
        if (screen == StageFlow::Screen::Failed) {
            if (trouble_) {
                // Time and place are those of the start of the trouble. With a start at 2.0 s, a
                // fall at 12.0 s and the failed screen at 13.5 s, the run's time is 10.0 s.
                return Fail(trouble_->cause, trouble_->since, trouble_->place, &trouble_->marks);
            }
            return Fail("defeated", now, place);
        }
        // Updated before the last two checks, so that a run out of time reports where the runner
        // is now.
        lastPlace_ = place;
        if (Headway(place, now)) {
            return Fail("stuck", now, place);
        }
        return OutOfTime(now);
    }

    RunOutcome outcome() const { return outcome_; }

private:
    struct Trouble {
        std::string cause;
        double since = 0.0;
        Place place;
        std::vector<CourseMark> marks;
    };

    Place PlaceOf(const game::RunCharacterController& runner) const {
        Place place{runner.transform()->position(), std::nullopt};
        if (const std::optional<float> progress = course_.Progress()) {
            // Progress is a fraction of the course: 0.25 of 200 m gives 50 m.
            place.distance = *progress * course_.length();
        }
        return place;
    }

    // True when the runner has made no headway for too long.
    bool Headway(const Place& place, double now) {
        const float along = place.distance ? *place.distance : 0.0f;
        const engine::Vec3 offset = place.position - checkpoint_.position;
        // On a course only forward metres count, so running back is no headway; without one, any
        // horizontal move does. From a checkpoint at 40.0 m set at 10 s, reaching 41.0 m by 14 s
        // moves the checkpoint, while standing at 40.8 m at 15 s is stuck.
        const bool moved = place.distance
                               ? along - checkpointDistance_ >= kHeadway
                               : glm::length(engine::Vec2(offset.x, offset.z)) >= kHeadway;
        // The first call has no checkpoint yet and sets one.
        if (moved || !checkpointAt_) {
            checkpoint_ = place;
            checkpointDistance_ = along;
            checkpointAt_ = now;
            return false;
        }
        return now - *checkpointAt_ >= kStuckAfter;
    }

    bool OutOfTime(double now) {
        if (now < settings_.timeLimit) {
            return false;
        }
        return Fail("out of time", now, lastPlace_);
    }

    void Note(double at, const Place& place) {
        outcome_.time = startedAt_ ? at - *startedAt_ : 0.0;
        if (StageFlow* flow = session_.flow()) {
            outcome_.coins = flow->coinsThisRun();
        }
        SimulationSummary summary;
        SummarizeEndOfRun({}, summary);
        outcome_.power = summary.power;
        outcome_.crowd = summary.followers;
        outcome_.position = place.position;
        outcome_.distance = place.distance;
    }

    bool Fail(const std::string& cause, double at, const Place& place,
              const std::vector<CourseMark>* marks = nullptr) {
        Note(at, place);
        outcome_.cause = cause;
        // Looks the marks up only when the caller brought none of its own. When no hazard lies
        // within reach, near stays empty.
        const std::vector<CourseMark> now =
            marks ? std::vector<CourseMark>() : MarksOfActiveScene();
        if (const auto hazard = NearestHazard(marks ? *marks : now, place.position, kCauseReach)) {
            outcome_.near = hazard->name;
        }
        // Always true, so that Over can return the call directly.
        return true;
    }

    GameSession& session_;
    const PlaytestSettings& settings_;
    CourseProgress course_;
    engine::Ref<game::RunCharacterController> runner_;
    RunOutcome outcome_;
    std::optional<double> startedAt_;
    std::optional<Trouble> trouble_;
    Place lastPlace_;
    Place checkpoint_;
    float checkpointDistance_ = 0.0f;
    std::optional<double> checkpointAt_;
    engine::Listener<> finished_;
    bool heardFinish_ = false;
};

}  // namespace

// The seed fills the upper 32 bits and the index the lower: seed 1 and index 2 give
// 0x0000000100000002. Distinct pairs therefore enter Mix as distinct values.
std::uint32_t RunSeed(std::uint32_t seed, int index) {
    return Mix((static_cast<std::uint64_t>(seed) << 32) | static_cast<std::uint32_t>(index));
}

std::optional<RunOutcome> PlayRun(const PlaytestSettings& settings, int index, std::string& error) {
    const std::uint32_t seed = RunSeed(settings.seed, index);
    // Seeded before the runtime and the session exist, so that random draws made while the stage
    // is built repeat as well.
    engine::Random::InitState(seed);
    engine::Runtime runtime;
    game::RuntimeInitializer::InitializeBeforeSceneLoad();
    GameSession session(StageList::Single(settings.stage), settings.stage, StageFileLoader());
    session.SetHudDrawn(false);
    {
        // Playtests switch the console off; a stage that does not load says why in the error.
        const engine::LogCapture log;
        if (!session.Begin(error)) {
            std::string findings;
            for (const engine::LogCapture::Line& line : log.lines()) {
                if (line.level == engine::LogLevel::Error) {
                    // The captured error lines come first, one per line, and the session's own
                    // reason last.
                    findings += line.text + "\n";
                }
            }
            error = findings + error;
            return std::nullopt;
        }
    }
    // The pilot gets a seed mixed once more, so that it does not start from the same number as the
    // game's random generator.
    HumanPilot pilot(settings.skill, Mix(seed));
    // The input source refers to the local pilot, so no frame may run once the pilot is gone.
    runtime.Module<engine::InputModule>().AddSource([&pilot](double time) { pilot.Apply(time); });
    RunWatch watch(session, settings);
    // Nothing but the outcome or an error leaves this loop, so frameTime has to move the game
    // clock on for the time limit to be reached.
    while (true) {
        runtime.Frame(settings.frameTime);
        if (!session.error().empty()) {
            error = session.error();
            return std::nullopt;
        }
        if (watch.Over()) {
            return watch.outcome();
        }
    }
}

}  // namespace app
