#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct SimulateArguments {
    std::string stage;
    std::string timeline;
    bool autoplay = false;
    double seconds = 60.0;
    std::string untilEvent;
    std::uint32_t seed = 1;
    float dt = 1.0f / 60.0f;
    std::string trace;
    std::vector<std::string> watch;
    std::string screen;  // "WxH"
};

// Runs a stage headless and prints the summary; 0 on success, 1 when the stage, the timeline or
// the trace file cannot be used (with a message on stderr). Unless `keepCoins`, the run uses a
// store of its own, so that it leaves the player's saved coins alone.
int RunSimulate(const SimulateArguments& arguments, bool keepCoins);

// Lints a stage and prints the report; 1 when it has errors.
int RunLint(const std::string& stage);

}  // namespace app
