/*
 * Plays a game session without a window and reports how it ended. Simulate loads the timeline and
 * parses the watches before it creates a runtime, steps frames until the time, an event, a session
 * error or the end of a recording stops the loop, and fills the summary while the runtime still
 * exists. One bus observer counts events, sets the stop flag and feeds the optional trace, which
 * the loop also writes to. PlanForStage and the overload for a StageBuilder each prepare a
 * SessionPlan for the main Simulate to play.
 */
#include "app/Simulator.h"

#include "app/Autoplay.h"
#include "app/Trace.h"
#include "app/Watch.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Screen.h"
#include "game/GameComponents.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "game/services/RuntimeInitializer.h"
#include "game/zombie/FollowerCharacterController.h"

#include <fmt/format.h>

#include <memory>

namespace app {
namespace {

// A watch with a target reports its value alone and counts as found when Read gives one. A watch
// of the object itself uses the whole spec as its path and keeps the defaults when the object is
// missing.
WatchedState Observe(const Watch& watch) {
    WatchedState state;
    if (!watch.watchesObject()) {
        state.path = watch.path().text();
        state.target = watch.target();
        state.value = watch.Read();
        state.found = state.value.has_value();
        return state;
    }
    state.path = watch.spec();
    engine::GameObject* object = watch.path().Find();
    if (!object) {
        return state;
    }
    state.found = true;
    state.position = object->transform()->position();
    state.euler = object->transform()->eulerAngles();
    state.active = object->activeInHierarchy();
    if (auto* character = object->GetComponent<game::RunCharacterAnimationController>()) {
        state.state = game::ToString(character->CurrentState());
        state.speed = character->speed;
    }
    return state;
}

// The registry must hold the game's components first.
std::optional<std::vector<Watch>> ParseWatches(const std::vector<std::string>& specs,
                                               std::string& error) {
    std::vector<Watch> watches;
    for (const std::string& spec : specs) {
        std::optional<Watch> watch = Watch::Parse(spec, engine::ComponentRegistry::Global(), error);
        // One spec that does not parse rejects the whole list, so Simulate stops before it creates
        // a runtime.
        if (!watch) {
            return std::nullopt;
        }
        watches.push_back(std::move(*watch));
    }
    return watches;
}

int CountFollowers() {
    return game::FollowerCharacterController::TakeCensus().following;
}

}  // namespace

std::optional<SimulationSummary> Simulate(const SimulationOptions& options, const SessionPlan& plan,
                                          std::ostream* trace, std::string& error) {
    std::optional<engine::InputTimeline> timeline;
    if (options.timeline) {
        auto loaded = engine::InputTimeline::Load(*options.timeline);
        if (!loaded.timeline) {
            error = loaded.error;
            return std::nullopt;
        }
        timeline = std::move(loaded.timeline);
    }
    // Written as a negation so that NaN is refused as well as zero and negative steps.
    if (!(options.frameTime > 0.0f)) {
        error = "the frame time must be positive";
        return std::nullopt;
    }
    std::optional<std::pair<int, int>> screen = options.screen;
    // An explicit size wins: with 1080x1920 given and 720x1280 recorded, the run plays at
    // 1080x1920. The warning is logged before the sink below is set up, so it does not reach the
    // trace.
    if (const auto recorded = timeline ? timeline->ScreenSize() : std::nullopt) {
        if (!screen) {
            screen = recorded;
        } else if (*screen != *recorded) {
            engine::Log::Warning(fmt::format(
                "the timeline was recorded at {}x{} and plays at {}x{}: its pointer positions "
                "land elsewhere on the screen",
                recorded->first, recorded->second, screen->first, screen->second));
        }
    }

    game::RegisterGameComponents();
    std::optional<std::vector<Watch>> watches = ParseWatches(options.watch, error);
    if (!watches) {
        return std::nullopt;
    }

    SimulationSummary summary;
    std::unique_ptr<TraceWriter> writer;
    if (trace) {
        writer = std::make_unique<TraceWriter>(*trace, *watches);
    }
    // This binds to a temporary copy that lives as long as the reference, so the observer may use
    // it throughout. An empty name stops nothing.
    const std::string& untilEvent = options.untilEvent ? *options.untilEvent : std::string();
    auto observer = engine::Listener<const std::string&, std::string_view>::FromFunction(
        [&](const std::string& name, std::string_view payload) {
            ++summary.events[name];
            // Once set, the flag stays set. The loop reads it only before the next frame, so the
            // frame that published the event is still finished and traced.
            summary.stoppedByEvent =
                summary.stoppedByEvent || (!untilEvent.empty() && name == untilEvent);
            if (writer) {
                writer->WriteBusEvent(name, payload);
            }
        });
    // Both refer to this scope's locals, so both go with it, also when a frame throws.
    game::EventManager::TriggerObserver::Subscription observing =
        game::EventManager::OnAnyTrigger().Subscribe(std::move(observer));
    engine::ScopedLogSink logSink([&writer](engine::LogLevel level, std::string_view text) {
        if (writer) {
            writer->WriteLog(level, text);
        }
    });

    // Declared outside the block because the verdict is needed after it has destroyed the session
    // and then the runtime. The observer, the log sink and the writer outlive both, so what the
    // teardown publishes or logs still reaches live objects.
    bool ok = false;
    {
        engine::Random::InitState(options.seed);
        engine::Runtime runtime;
        game::RuntimeInitializer::InitializeBeforeSceneLoad();
        GameSession session(plan.list, plan.first, plan.build, screen);
        ok = session.Begin(error);
        if (ok) {
            std::vector<float> frameTimes;
            std::unique_ptr<engine::InputTimelinePlayer> player;
            if (timeline) {
                // Read before the move below, which gives the timeline away.
                frameTimes = timeline->FrameTimes();
                player = std::make_unique<engine::InputTimelinePlayer>(std::move(*timeline));
                // The input sources refer to the player and the pilot, which are locals of this
                // block, so frames may run only inside it.
                runtime.Module<engine::InputModule>().AddSource(
                    [&player](double time) { player->ApplyUntil(time); });
            }
            std::optional<TraceGameEvents> gameEvents;
            if (writer) {
                gameEvents.emplace(*writer);
            }
            AutoplayPilot pilot;
            if (options.autoplay) {
                runtime.Module<engine::InputModule>().AddSource(
                    [&pilot](double time) { pilot.Apply(time); });
            }
            // What the trace last said of the session, so it notes each change (and each new
            // build of a stage) once.
            std::pair<int, std::string> shown;
            const auto noteScreen = [&] {
                std::pair<int, std::string> now{session.builds(), ToString(session.screen())};
                if (writer && now != shown) {
                    writer->WriteScreen(session.stage().filename().string(), now.second);
                }
                shown = std::move(now);
            };
            noteScreen();
            // A timeline without frame times plays at the fixed frame time and does not end the
            // run by itself.
            const bool recorded = !frameTimes.empty();
            std::size_t frame = 0;
            // The 1e-9 keeps rounding from adding a frame: if the steps of a one-second run sum to
            // 0.9999999999, it ends there instead of running one more.
            while (engine::Time::timeAsDouble() < options.seconds - 1e-9 &&
                   !summary.stoppedByEvent && !(recorded && frame >= frameTimes.size())) {
                const float dt = frame < frameTimes.size() ? frameTimes[frame] : options.frameTime;
                runtime.Frame(dt);
                ++frame;
                if (!session.error().empty()) {
                    error = session.error();
                    ok = false;
                    break;
                }
                noteScreen();
                if (writer) {
                    writer->WriteFrame();
                }
                if (options.afterFrame) {
                    options.afterFrame();
                }
            }
            // Must come before the block closes, since it reads the time, the managers and the
            // watched objects from the live runtime.
            SummarizeEndOfRun(options.watch, summary);
            summary.stage = session.stage().filename().string();
            summary.stageNumber = session.stageNumber();
            summary.screen = ToString(session.screen());
            summary.stagesCleared = session.stagesCleared();
        }
    }
    if (!ok) {
        return std::nullopt;
    }
    return summary;
}

std::optional<SimulationSummary> Simulate(const SimulationOptions& options,
                                          const StageBuilder& buildStage, std::ostream* trace,
                                          std::string& error) {
    // The list and the first stage share one name and the builder ignores its path, so each build
    // of the session calls `buildStage` again.
    SessionPlan plan;
    plan.list = StageList::Single("stage");
    plan.first = "stage";
    plan.build = [buildStage](const std::filesystem::path&, std::string& message) {
        return buildStage(message);
    };
    return Simulate(options, plan, trace, error);
}

std::optional<SessionPlan> PlanForStage(const std::filesystem::path& stage, std::string& error) {
    SessionPlan plan;
    const std::filesystem::path listFile = StageList::DefaultFile();
    if (std::filesystem::exists(listFile)) {
        auto list = StageList::Load(listFile, error);
        if (!list) {
            return std::nullopt;
        }
        plan.list = std::move(*list);
    } else {
        plan.list = StageList::Single(stage);
    }
    // The stage path is not checked here; an unreadable file shows only when the session builds
    // it.
    plan.first = stage;
    plan.build = StageFileLoader();
    return plan;
}

void SummarizeEndOfRun(const std::vector<std::string>& watch, SimulationSummary& summary) {
    summary.gameTime = engine::Time::timeAsDouble();
    summary.frames = engine::Time::frameCount();
    summary.coins = game::CoinManager::Instance()->CurrentCoin();
    summary.power = game::CharacterPowerManager::Instance()->CurrentPower();
    summary.followers = CountFollowers();
    summary.watched.clear();
    // Registered here too, so that Parse knows the components when the caller did not come through
    // Simulate.
    game::RegisterGameComponents();
    std::string error;
    for (const std::string& spec : watch) {
        const std::optional<Watch> parsed =
            Watch::Parse(spec, engine::ComponentRegistry::Global(), error);
        // A spec that fails to parse keeps its place, with its text as the path and `found` false,
        // so the results match the specs one to one.
        WatchedState unparsed;
        unparsed.path = spec;
        summary.watched.push_back(parsed ? Observe(*parsed) : unparsed);
    }
}

std::string FormatSummary(const SimulationSummary& summary) {
    std::string out =
        fmt::format("game time {:.3f} s, {} frames{}\n", summary.gameTime, summary.frames,
                    summary.stoppedByEvent ? " (stopped by the event)" : "");
    out += "events:";
    if (summary.events.empty()) {
        out += " none";
    }
    // The map sorts by name, so the counts print in that order and not as the events came: two of
    // "jump" and then one "coin" give "coin x1 jump x2".
    for (const auto& [name, count] : summary.events) {
        out += fmt::format(" {} x{}", name, count);
    }
    out += fmt::format("\ncoins {}, power {}, followers {}\n", summary.coins, summary.power,
                       summary.followers);
    if (!summary.stage.empty()) {
        out += fmt::format("stage {}{}: {}, stages cleared {}\n", summary.stage,
                           summary.stageNumber > 0
                               ? fmt::format(" (stage {} of the list)", summary.stageNumber)
                               : "",
                           summary.screen, summary.stagesCleared);
    }
    for (const WatchedState& watched : summary.watched) {
        // The target is joined back onto its path: "Lamp" with the target "Light.intensity" prints
        // as "Lamp:Light.intensity".
        const std::string name =
            watched.target.empty() ? watched.path : watched.path + ":" + watched.target;
        if (!watched.found) {
            out += fmt::format("{}: not found\n", name);
            continue;
        }
        if (watched.value) {
            out += fmt::format("{} = {}\n", name, ToJsonText(*watched.value));
            continue;
        }
        out += fmt::format("{}: position ({:.3f}, {:.3f}, {:.3f}) euler ({:.1f}, {:.1f}, {:.1f}){}",
                           watched.path, watched.position.x, watched.position.y, watched.position.z,
                           watched.euler.x, watched.euler.y, watched.euler.z,
                           watched.active ? "" : " inactive");
        if (!watched.state.empty()) {
            out += fmt::format(" state {} speed {}", watched.state, watched.speed);
        }
        out += '\n';
    }
    return out;
}

StageBuilder StageFileBuilder(std::filesystem::path stage) {
    // The loader is made once, with the builder, and reused for each build; the lambda owns the
    // path.
    return [stage = std::move(stage), load = StageFileLoader()](std::string& error) {
        return load(stage, error);
    };
}

}  // namespace app
