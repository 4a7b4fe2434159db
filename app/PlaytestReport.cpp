/*
 * Turns the outcomes of many runs into a report, and a single outcome into a line of JSON and
 * back. Summarize gathers quantiles from the cleared runs and groups the failed ones by place and
 * cause; FormatReport and ReportToJson then present the same report as text or JSON. The quantiles
 * travel as plain lists in the order of kQuantiles, which the table's heading and the JSON keys
 * both depend on.
 */
#include "app/PlaytestReport.h"

#include "engine/json/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace app {
namespace {

// No values give an empty list, not a list of zeros, so a missing figure cannot pass for a
// measured one.
std::vector<double> QuantilesOf(const std::vector<double>& values) {
    std::vector<double> quantiles;
    if (values.empty()) {
        return quantiles;
    }
    for (double q : kQuantiles) {
        quantiles.push_back(Quantile(values, q));
    }
    return quantiles;
}

// Runs that failed in the same stretch, from the same cause and near the same thing form one
// group, placed at their average position. The groups come back with the most frequent first.
std::vector<FailureGroup> GroupFailures(const std::vector<RunOutcome>& runs) {
    struct Sum {
        FailureGroup group;
        double x = 0.0;
        double z = 0.0;
    };
    // Keyed by the stretch first, so that equal counts list from the start of the course on.
    std::map<std::tuple<int, std::string, std::string>, Sum> sums;
    for (const RunOutcome& run : runs) {
        if (run.cleared) {
            continue;
        }
        // Were kFailureStretch 10, a distance of 37 would give stretch 3, reaching from 30 to 40.
        // A run without a distance gets -1, and floor puts distances below zero at -1 or less, so
        // none of these receives a range.
        const int stretch =
            run.distance ? static_cast<int>(std::floor(*run.distance / kFailureStretch)) : -1;
        // The first run of a group creates its entry with zero sums; later ones add to it.
        Sum& sum = sums[{stretch, run.cause, run.near}];
        sum.group.cause = run.cause;
        sum.group.near = run.near;
        if (stretch >= 0) {
            sum.group.from = static_cast<float>(stretch) * kFailureStretch;
            sum.group.to = *sum.group.from + kFailureStretch;
        }
        ++sum.group.count;
        sum.x += run.position.x;
        sum.z += run.position.z;
    }
    std::vector<FailureGroup> groups;
    for (auto& [key, sum] : sums) {
        // The count is at least 1, as an entry exists only once a run has been added to it.
        sum.group.x = static_cast<float>(sum.x / sum.group.count);
        sum.group.z = static_cast<float>(sum.z / sum.group.count);
        groups.push_back(sum.group);
    }
    // Has to be stable: groups with equal counts keep the map's order, so those without a place on
    // the course come before stretch 0.
    std::stable_sort(
        groups.begin(), groups.end(),
        [](const FailureGroup& a, const FailureGroup& b) { return a.count > b.count; });
    // The groups kept need not add up to the report's number of failed runs, which counts them
    // all.
    if (groups.size() > 5) {
        groups.resize(5);
    }
    return groups;
}

// The label takes 18 columns, two of them indent, and each value 7 with the formats FormatReport
// passes; its heading is spaced to match. The format is known only at run time, so a wrong one
// throws instead of failing to compile.
std::string Row(const char* name, const std::vector<double>& quantiles, const char* format) {
    std::string row = fmt::format("  {:<16}", name);
    for (double value : quantiles) {
        row += fmt::format(fmt::runtime(format), value);
    }
    return row + "\n";
}

// Testing `from` is enough, because GroupFailures sets both ends together.
std::string Place(const FailureGroup& group) {
    std::string place = group.from ? fmt::format("{:.0f}-{:.0f} m along", *group.from, *group.to)
                                   : std::string("off the course");
    return place + fmt::format(" (x {:.1f}, z {:.1f})", group.x, group.z);
}

nlohmann::json QuantileJson(const std::vector<double>& quantiles) {
    nlohmann::json out = nlohmann::json::object();
    for (std::size_t i = 0; i < quantiles.size(); ++i) {
        // The key is the quantile in whole percent, 0.25 giving p25, so two quantiles that round
        // to the same percent would overwrite each other.
        out[fmt::format("p{:.0f}", kQuantiles[i] * 100.0)] = quantiles[i];
    }
    return out;
}

}  // namespace

// Takes its own copy to sort, and interpolates between the two nearest values. For 10, 20, 30, 40
// and q 0.1 the rank is 0.1 * 3 = 0.3, which lies 0.3 of the way from 10 to 20 and gives 13.
double Quantile(std::vector<double> values, double q) {
    // Must come first, since size() - 1 would wrap around to a huge number.
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const double rank = std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    // At q 1 there is no value above the last, so it serves as both neighbours.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double share = rank - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * share;
}

PlaytestReport Summarize(const PlaytestSettings& settings, const std::vector<RunOutcome>& runs) {
    PlaytestReport report;
    report.stage = settings.stage.filename().string();
    report.runs = static_cast<int>(runs.size());
    report.seed = settings.seed;
    report.skill = settings.skill;
    std::vector<double> time, coins, power, crowd;
    for (const RunOutcome& run : runs) {
        // The largest length seen, from failed runs too, so an outcome that carries 0 does not
        // spoil it.
        report.courseLength = std::max(report.courseLength, run.courseLength);
        if (!run.cleared) {
            ++report.failed;
            // Failed runs stay out of the quantiles, which describe only what a runner has at the
            // finish.
            continue;
        }
        ++report.cleared;
        time.push_back(run.time);
        coins.push_back(run.coins);
        power.push_back(run.power);
        crowd.push_back(run.crowd);
    }
    report.time = QuantilesOf(time);
    report.coins = QuantilesOf(coins);
    report.power = QuantilesOf(power);
    report.crowd = QuantilesOf(crowd);
    // Gets all the runs and skips the cleared ones itself.
    report.failures = GroupFailures(runs);
    return report;
}

std::string FormatReport(const PlaytestReport& report) {
    std::string out = fmt::format("playtest {}: {} runs, seed {}, skill {:.2f}", report.stage,
                                  report.runs, report.seed, report.skill);
    if (report.courseLength > 0.0f) {
        out += fmt::format(", course {:.0f} m", report.courseLength);
    }
    const double rate = report.runs > 0 ? 100.0 * report.cleared / report.runs : 0.0;
    out += fmt::format("\ncleared {:.1f} % ({} of {})\n", rate, report.cleared, report.runs);
    if (report.cleared > 0) {
        // Fixed text with seven columns: adding or reordering entries in kQuantiles means changing
        // it as well.
        out += "at the finish       least    10%    25% median    75%    90%   most\n";
        out += Row("run time (s)", report.time, "{:7.1f}");
        out += Row("coins", report.coins, "{:7.0f}");
        out += Row("power", report.power, "{:7.2f}");
        out += Row("crowd", report.crowd, "{:7.0f}");
    } else {
        out += "no run reached the finish\n";
    }
    if (report.failures.empty()) {
        return out;
    }
    out += fmt::format("most common failures ({} runs failed):\n", report.failed);
    for (const FailureGroup& group : report.failures) {
        // The share is of all runs, not of the failed ones: 12 failures in 200 runs show as 6.0 %.
        // A group exists only if there was a run, so the division is never by zero.
        out += fmt::format("  {:5}  {:5.1f} %  {}{}, {}\n", group.count,
                           100.0 * group.count / report.runs, group.cause,
                           group.near.empty() ? "" : " at " + group.near, Place(group));
    }
    return out;
}

// Unlike the text, which gives percent, clearRate is a fraction from 0 to 1. Unknown values stay
// in place as null, so each failure has the same keys.
nlohmann::json ReportToJson(const PlaytestReport& report) {
    nlohmann::json failures = nlohmann::json::array();
    for (const FailureGroup& group : report.failures) {
        nlohmann::json entry{
            {"count", group.count},
            {"cause", group.cause},
            {"near", group.near.empty() ? nlohmann::json() : nlohmann::json(group.near)},
            {"x", group.x},
            {"z", group.z}};
        entry["from"] = group.from ? nlohmann::json(*group.from) : nlohmann::json();
        entry["to"] = group.to ? nlohmann::json(*group.to) : nlohmann::json();
        failures.push_back(std::move(entry));
    }
    // Stays an empty object when no run cleared.
    nlohmann::json finish = nlohmann::json::object();
    if (report.cleared > 0) {
        finish = {{"time", QuantileJson(report.time)},
                  {"coins", QuantileJson(report.coins)},
                  {"power", QuantileJson(report.power)},
                  {"crowd", QuantileJson(report.crowd)}};
    }
    return {
        {"stage", report.stage},
        {"runs", report.runs},
        {"seed", report.seed},
        {"skill", report.skill},
        {"courseLength", report.courseLength},
        {"cleared", report.cleared},
        {"clearRate", report.runs > 0 ? static_cast<double>(report.cleared) / report.runs : 0.0},
        {"finish", std::move(finish)},
        {"failed", report.failed},
        {"failures", std::move(failures)}};
}

// dump without an indent writes no line breaks and escapes those inside strings, so an outcome
// always fills exactly one line. OutcomeFromJsonLine requires every key written here, so the two
// have to change together.
std::string OutcomeToJsonLine(const RunOutcome& outcome) {
    nlohmann::json line{{"cleared", outcome.cleared},
                        {"time", outcome.time},
                        {"coins", outcome.coins},
                        {"power", outcome.power},
                        {"crowd", outcome.crowd},
                        {"cause", outcome.cause},
                        {"near", outcome.near},
                        {"courseLength", outcome.courseLength},
                        {"position", {outcome.position.x, outcome.position.y, outcome.position.z}}};
    line["distance"] = outcome.distance ? nlohmann::json(*outcome.distance) : nlohmann::json();
    return line.dump();
}

// Gives a whole outcome or none: text that does not parse, a missing key and a value of the wrong
// type all end in nullopt. The at and get calls throw for the last two, and the handler below
// turns that into the empty result.
std::optional<RunOutcome> OutcomeFromJsonLine(const std::string& line) {
    engine::JsonTextError error;
    const std::optional<nlohmann::json> document =
        engine::ParseJsonText<nlohmann::json>(line, error);
    if (!document) {
        return std::nullopt;
    }
    const nlohmann::json& parsed = *document;
    try {
        RunOutcome outcome;
        outcome.cleared = parsed.at("cleared").get<bool>();
        outcome.time = parsed.at("time").get<double>();
        outcome.coins = parsed.at("coins").get<int>();
        outcome.power = parsed.at("power").get<float>();
        outcome.crowd = parsed.at("crowd").get<int>();
        outcome.cause = parsed.at("cause").get<std::string>();
        outcome.near = parsed.at("near").get<std::string>();
        outcome.courseLength = parsed.at("courseLength").get<float>();
        const auto& position = parsed.at("position");
        outcome.position = {position.at(0).get<float>(), position.at(1).get<float>(),
                            position.at(2).get<float>()};
        // Null stands for a run without a distance and leaves the field empty; the key itself must
        // still be there.
        if (!parsed.at("distance").is_null()) {
            outcome.distance = parsed.at("distance").get<float>();
        }
        return outcome;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace app
