/*
 * Carries out the command-line verbs for simulating and linting a stage, turning each outcome into
 * an exit code. A simulation first settles who owns the data folder, then where analytics go, and
 * then converts the arguments into options. The screen size, trace file and stage plan are all
 * checked before the simulation starts, and each failure leaves through Fail with a message.
 */
#include "app/Commands.h"

#include "app/AnalyticsRecords.h"
#include "app/DataFolderClaim.h"
#include "app/ScreenSize.h"
#include "app/Simulator.h"
#include "engine/scene/StageLinter.h"
#include "game/GameComponents.h"

#include <cstdio>
#include <fstream>
#include <optional>

namespace app {
namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "runner: %s\n", message.c_str());
    return 1;
}

}  // namespace

int RunSimulate(const SimulateArguments& arguments, bool keepCoins) {
    // A designer's run must not spend or earn the player's saved coins, nor count as a play.
    std::unique_ptr<engine::DataFolderLock> claim;
    // `claim` lives until the function returns, so a lock placed in it covers the whole run.
    if (std::string error; !ClaimDataFolderOrStoreInMemory(keepCoins, claim, error)) {
        return Fail(error);
    }
    RecordAnalyticsInDataFolder(keepCoins);
    SimulationOptions options;
    // An empty argument means it was not given, and the option keeps its own default.
    if (!arguments.timeline.empty()) {
        options.timeline = arguments.timeline;
    }
    options.autoplay = arguments.autoplay;
    options.seconds = arguments.seconds;
    if (!arguments.untilEvent.empty()) {
        options.untilEvent = arguments.untilEvent;
    }
    options.seed = arguments.seed;
    options.frameTime = arguments.dt;
    options.watch = arguments.watch;
    if (!arguments.screen.empty()) {
        options.screen = ParseScreenSize(arguments.screen);
        if (!options.screen) {
            return Fail("--screen takes WIDTHxHEIGHT in pixels, e.g. 1080x1920");
        }
    }
    std::ofstream traceFile;
    if (!arguments.trace.empty()) {
        // Truncation keeps lines of a longer, earlier trace from trailing the new one.
        traceFile.open(arguments.trace, std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            return Fail("cannot write the trace file " + arguments.trace);
        }
    }
    std::string error;
    const std::optional<SessionPlan> plan = PlanForStage(arguments.stage, error);
    if (!plan) {
        return Fail(error);
    }
    auto summary = Simulate(options, *plan, traceFile.is_open() ? &traceFile : nullptr, error);
    if (!summary) {
        return Fail(error);
    }
    std::fputs(FormatSummary(*summary).c_str(), stdout);
    return 0;
}

int RunLint(const std::string& stage) {
    game::RegisterGameComponents();
    const engine::LintReport report = engine::LintStage(stage);
    std::fputs(report.Format().c_str(), stdout);
    // Findings that are not errors are printed but still exit with 0.
    return report.HasErrors() ? 1 : 0;
}

}  // namespace app
