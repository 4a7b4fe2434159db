#pragma once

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
    // Screen size in pixels, applied after the stage's own settings.
    std::optional<std::pair<int, int>> screen;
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
};

// Builds the stage into the current runtime; false with a message when it cannot.
using StageBuilder = std::function<bool(std::string& error)>;

// Runs a stage headless at a fixed frame time (or the frame times a recorded timeline carries),
// driven by the timeline, until the time is up, the named bus event was published or a recorded
// timeline's frames are used up (a replay ends where the recording did). Writes the trace when
// `trace` is given. Returns nothing and sets `error` when the stage or the timeline cannot be
// read or a watch names an unknown component or key.
std::optional<SimulationSummary> Simulate(const SimulationOptions& options,
                                          const StageBuilder& buildStage, std::ostream* trace,
                                          std::string& error);

// Fills the end-of-run part of a summary from the current runtime: game time, frames, coins,
// power, followers and the watched objects and values (a spec that does not parse reads as not
// found).
void SummarizeEndOfRun(const std::vector<std::string>& watch, SimulationSummary& summary);

std::string FormatSummary(const SimulationSummary& summary);

// A StageBuilder that loads a stage file with the game's components; its error lists every
// finding of the loader.
StageBuilder StageFileBuilder(std::filesystem::path stage);

}  // namespace app
