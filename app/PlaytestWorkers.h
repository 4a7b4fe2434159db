#pragma once

#include "app/PlaytestRun.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Hears how many runs are done of how many, as they finish.
using RunProgress = std::function<void(int done, int total)>;

// Plays runs 0..settings.runs-1 and returns their outcomes in run order. With more than one job
// the runs are dealt round-robin to that many forked worker processes (the engine keeps one
// runtime per process), which send their outcomes back through pipes; a run's outcome does not
// depend on the worker that played it. None, with the reason, when a run cannot be played or a
// worker dies. Call it with no runtime alive.
std::optional<std::vector<RunOutcome>> PlayRuns(const PlaytestSettings& settings, int jobs,
                                                const RunProgress& progress, std::string& error);

}  // namespace app
