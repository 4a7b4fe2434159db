#pragma once

#include "app/PlaytestRun.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The quantiles a playtest shows of each figure: least, 10 %, 25 %, median, 75 %, 90 %, most.
inline constexpr std::array<double, 7> kQuantiles{0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0};

// Failures that ended alike: the same cause, at the same trap or zombie, in the same stretch of
// the course.
struct FailureGroup {
    int count = 0;
    std::string cause;
    std::string near;
    // Metres from the start of the stretch and its end; none without a course.
    std::optional<float> from;
    std::optional<float> to;
    // Where they began on average, in the horizontal plane.
    float x = 0.0f;
    float z = 0.0f;
};

struct PlaytestReport {
    std::string stage;
    int runs = 0;
    std::uint32_t seed = 0;
    float skill = 0.0f;
    int cleared = 0;
    float courseLength = 0.0f;
    // Quantiles (kQuantiles) over the runs that cleared; empty when none did.
    std::vector<double> time;
    std::vector<double> coins;
    std::vector<double> power;
    std::vector<double> crowd;
    // The most common ways runs failed, most frequent first (at most five).
    std::vector<FailureGroup> failures;
    int failed = 0;
};

// Stretches of the course failures are grouped by, in metres.
inline constexpr float kFailureStretch = 5.0f;

// Gathers the outcomes of runs 0..N-1 (in that order, so that the report does not depend on which
// worker played which run).
PlaytestReport Summarize(const PlaytestSettings& settings, const std::vector<RunOutcome>& runs);

// The quantile `q` (0..1) of `values`, linear between the nearest ranks; 0 when empty.
double Quantile(std::vector<double> values, double q);

std::string FormatReport(const PlaytestReport& report);
nlohmann::json ReportToJson(const PlaytestReport& report);

// One outcome as a JSON line and back, for runs played in other processes. Reading fails (none)
// on anything the writer does not write.
std::string OutcomeToJsonLine(const RunOutcome& outcome);
std::optional<RunOutcome> OutcomeFromJsonLine(const std::string& line);

}  // namespace app
