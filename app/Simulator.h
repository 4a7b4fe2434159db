#pragma once

#include "app/GameSession.h"
#include "app/StageList.h"
#include "app/WatchValue.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct SimulationOptions {
    std::optional<std::filesystem::path> timeline;
    // The built-in player drives the pointer instead of (or on top of) a timeline.
    bool autoplay = false;
    double seconds = 60.0;
    std::optional<std::string> untilEvent;
    std::uint32_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    // --watch specs: PATH, PATH:Component or PATH:Component.key (see Watch.h, docs/trace.md).
    std::vector<std::string> watch;
    // Screen size in pixels, applied after each stage's own settings. Without it, the size a
    // recorded timeline was made at (with a warning when both are given and differ).
    std::optional<std::pair<int, int>> screen;
    // Called after every frame, while the runtime and its stage still exist.
    std::function<void()> afterFrame;
};

struct WatchedState {
    std::string path;
    // The object, or for a watch with a target its value, is there.
    bool found = false;
    // The object's placement and character state, for a watch of the object itself.
    engine::Vec3 position{0.0f};
    engine::Vec3 euler{0.0f};
    bool active = false;
    std::string state;  // empty when the object is no character
    float speed = 0.0f;
    // For a watch with a target ("Light.intensity", "Light"): the target and its value.
    std::string target;
    std::optional<WatchValue> value;
};

struct SimulationSummary {
    double gameTime = 0.0;
    int frames = 0;
    std::map<std::string, int> events;  // bus events seen, by name
    bool stoppedByEvent = false;
    int coins = 0;
    float power = 0.0f;
    // Followers with a target at the end (standing zombies carry the component without one).
    int followers = 0;
    std::vector<WatchedState> watched;
    // Where the session stands at the end: the stage, its place in the list (0: outside it),
    // the screen shown and the stages cleared so far.
    std::string stage;
    int stageNumber = 0;
    std::string screen;
    int stagesCleared = 0;
};

// Builds a stage into the current runtime; false with a message when it cannot.
using StageBuilder = std::function<bool(std::string& error)>;

// The stages a simulation plays, as the game would: the list, the stage it opens on and how a
// stage is built.
struct SessionPlan {
    StageList list;
    std::filesystem::path first;
    GameSession::Builder build;
};

// The game's own plan for a stage file: the shipped stage list (a stage outside it leads to the
// list's first when cleared; without a list file, the stage alone), loading files. None with the
// reason when the list file cannot be read.
std::optional<SessionPlan> PlanForStage(const std::filesystem::path& stage, std::string& error);

// Runs a game session headless (GameSession: the stage's screens, HUD and the stages after it)
// in a fresh runtime whose start-up hook runs before the first stage is built, at a fixed frame
// time (or the frame times a recorded timeline carries), driven by the timeline, until the time
// is up, the named bus event was published or a recorded timeline's frames are used up (a replay
// ends where the recording did). Writes the trace when `trace` is given. Returns nothing and sets
// `error` when a stage or the timeline cannot be read or a watch names an unknown component or
// key.
std::optional<SimulationSummary> Simulate(const SimulationOptions& options, const SessionPlan& plan,
                                          std::ostream* trace, std::string& error);
// The same for one stage built in code, played on its own (a retry or a clear builds it again).
std::optional<SimulationSummary> Simulate(const SimulationOptions& options,
                                          const StageBuilder& buildStage, std::ostream* trace,
                                          std::string& error);

// Fills the end-of-run part of a summary from the current runtime: game time, frames, coins,
// power, followers and the watched objects and values (a spec that does not parse reads as not
// found).
void SummarizeEndOfRun(const std::vector<std::string>& watch, SimulationSummary& summary);

std::string FormatSummary(const SimulationSummary& summary);

// A StageBuilder that loads a stage file with the game's components (the loader logs every
// finding of a stage that cannot be built).
StageBuilder StageFileBuilder(std::filesystem::path stage);

}  // namespace app
