// A designer's playtest of the shipped runner stage (about 68 s a run): 1000 runs by the pilot's
// imperfect hands, spread over one worker process per core, wall time from the first run's start to
// the report.
#include "app/PlaytestReport.h"
#include "app/PlaytestWorkers.h"
#include "engine/core/Log.h"
#include "engine/store/ContentFolder.h"
#include "engine/store/PersistentStore.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

void BM_PlaytestRunnerStage(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
    app::PlaytestSettings settings;
    settings.stage = engine::ContentFolder() / "stages" / "runner.stage.json";
    settings.runs = static_cast<int>(state.range(0));
    const int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (auto _ : state) {
        std::string error;
        const auto outcomes = app::PlayRuns(settings, jobs, {}, error);
        if (!outcomes) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(app::Summarize(settings, *outcomes).cleared);
    }
    state.counters["jobs"] = jobs;
    state.counters["runs/s"] =
        benchmark::Counter(static_cast<double>(settings.runs), benchmark::Counter::kIsRate);
    engine::PersistentStore::SetCurrent(nullptr);
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_PlaytestRunnerStage)
    ->Arg(1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
