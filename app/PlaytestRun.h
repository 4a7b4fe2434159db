#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct PlaytestSettings {
    std::filesystem::path stage;
    int runs = 100;
    std::uint32_t seed = 1;
    // 0: a beginner's hands; 1: the pilot's own.
    float skill = 0.5f;
    // Game seconds a run may take from the start prompt on before it counts as out of time.
    double timeLimit = 180.0;
    float frameTime = 1.0f / 60.0f;
};

// How one playtest run ended. Finish figures (coins, power, crowd) are read in the frame the
// runner crossed the finish line, or in the frame its trouble began.
struct RunOutcome {
    bool cleared = false;
    // Seconds from the start of the run (the prompt left) to the finish or the trouble.
    double time = 0.0;
    int coins = 0;
    float power = 0.0f;
    int crowd = 0;
    // For a run that did not clear: "fell off the road", "defeated", "stuck", "out of time" or
    // "runner gone"; the trap or zombie within reach when it began, if any; where it began.
    std::string cause;
    std::string near;
    // Metres along the course from the start, and the course's length; none without a course.
    std::optional<float> distance;
    float courseLength = 0.0f;
    engine::Vec3 position{0.0f};
};

// The seed of run `index` of a playtest seeded with `seed`: runs differ, a seed repeats.
std::uint32_t RunSeed(std::uint32_t seed, int index);

// Plays run `index` of a playtest in a fresh runtime: the stage alone, its start prompt tapped
// by the pilot's imperfect hands (HumanPilot), until the runner finishes, the stage fails it,
// it makes no headway for 5 s, or the time limit passes. None, with the reason, when the stage
// cannot be built. The persistent store and the analytics must be set up by the caller.
std::optional<RunOutcome> PlayRun(const PlaytestSettings& settings, int index, std::string& error);

}  // namespace app
