#include "app/Simulator.h"

#include "app/Autoplay.h"
#include "app/Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "engine/render/Screen.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "game/zombie/FollowerCharacterController.h"

#include <fmt/format.h>

#include <memory>

namespace app {
namespace {

WatchedState Watch(const std::string& path) {
    WatchedState state;
    state.path = path;
    engine::GameObject* object = FindByPath(path);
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

int CountFollowers() {
    int count = 0;
    for (engine::Transform* root : engine::Runtime::Current().ActiveScene().roots()) {
        for (auto* follower :
             root->gameObject()->GetComponentsInChildren<game::FollowerCharacterController>()) {
            count += follower->followTarget ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

std::optional<SimulationSummary> Simulate(const SimulationOptions& options,
                                          const StageBuilder& buildStage, std::ostream* trace,
                                          std::string& error) {
    std::optional<engine::InputTimeline> timeline;
    if (options.timeline) {
        auto loaded = engine::InputTimeline::Load(*options.timeline);
        if (!loaded.timeline) {
            error = loaded.error;
            return std::nullopt;
        }
        timeline = std::move(loaded.timeline);
    }
    if (!(options.frameTime > 0.0f)) {
        error = "the frame time must be positive";
        return std::nullopt;
    }

    SimulationSummary summary;
    std::unique_ptr<TraceWriter> writer;
    if (trace) {
        writer = std::make_unique<TraceWriter>(*trace, options.watch);
    }
    const std::string& untilEvent = options.untilEvent ? *options.untilEvent : std::string();
    auto observer = engine::Listener<const std::string&, std::string_view>::FromFunction(
        [&](const std::string& name, std::string_view payload) {
            ++summary.events[name];
            summary.stoppedByEvent =
                summary.stoppedByEvent || (!untilEvent.empty() && name == untilEvent);
            if (writer) {
                writer->WriteBusEvent(name, payload);
            }
        });
    game::EventManager::OnAnyTrigger().AddListener(observer);
    const int logSink =
        engine::Log::AddSink([&writer](engine::LogLevel level, std::string_view text) {
            if (writer) {
                writer->WriteLog(level, text);
            }
        });

    bool built = false;
    {
        engine::Random::InitState(options.seed);
        engine::Runtime runtime;
        built = buildStage(error);
        if (built) {
            if (options.screen) {
                engine::Screen::SetResolution(options.screen->first, options.screen->second);
            }
            std::vector<float> frameTimes;
            std::unique_ptr<engine::InputTimelinePlayer> player;
            if (timeline) {
                frameTimes = timeline->FrameTimes();
                player = std::make_unique<engine::InputTimelinePlayer>(std::move(*timeline));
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
            const bool recorded = !frameTimes.empty();
            std::size_t frame = 0;
            while (engine::Time::timeAsDouble() < options.seconds - 1e-9 &&
                   !summary.stoppedByEvent && !(recorded && frame >= frameTimes.size())) {
                const float dt = frame < frameTimes.size() ? frameTimes[frame] : options.frameTime;
                runtime.Frame(dt);
                ++frame;
                if (writer) {
                    writer->WriteFrame();
                }
            }
            SummarizeEndOfRun(options.watch, summary);
        }
    }
    engine::Log::RemoveSink(logSink);
    game::EventManager::OnAnyTrigger().RemoveListener(observer);
    if (!built) {
        return std::nullopt;
    }
    return summary;
}

void SummarizeEndOfRun(const std::vector<std::string>& watch, SimulationSummary& summary) {
    summary.gameTime = engine::Time::timeAsDouble();
    summary.frames = engine::Time::frameCount();
    summary.coins = game::CoinManager::Instance()->CurrentCoin();
    summary.power = game::CharacterPowerManager::Instance()->CurrentPower();
    summary.followers = CountFollowers();
    summary.watched.clear();
    for (const std::string& path : watch) {
        summary.watched.push_back(Watch(path));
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
    for (const auto& [name, count] : summary.events) {
        out += fmt::format(" {} x{}", name, count);
    }
    out += fmt::format("\ncoins {}, power {}, followers {}\n", summary.coins, summary.power,
                       summary.followers);
    for (const WatchedState& watched : summary.watched) {
        if (!watched.found) {
            out += fmt::format("{}: not found\n", watched.path);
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
    return [stage = std::move(stage)](std::string& error) {
        game::RegisterGameComponents();
        engine::StageLoadResult result = engine::LoadStage(stage);
        if (!result.ok()) {
            error = result.Report();
            return false;
        }
        return true;
    };
}

}  // namespace app
