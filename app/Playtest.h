#pragma once

#include <cstdint>
#include <string>

namespace app {

struct PlaytestArguments {
    std::string stage;
    int runs = 100;
    int jobs = 0;  // 0: one per core
    std::uint32_t seed = 1;
    float skill = 0.5f;
    double seconds = 180.0;  // each run's time limit
    bool json = false;
    std::string heatmap;  // PNG of where runs failed; empty: none
};

// Plays a stage N times headless with the pilot's imperfect hands (PlayRuns) and prints the
// report (FormatReport, or ReportToJson with `json`); with `heatmap`, draws where runs failed
// over the course. Shows progress on a terminal. Coins and analytics stay in memory. 0, or 1 with
// the reason on stderr.
int RunPlaytest(const PlaytestArguments& arguments);

}  // namespace app
