// A stage of 100,000 objects loaded from its file, run for one second and torn down: teardown
// used to be quadratic in the number of roots (each removal scanned the root list).
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/StageLoader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// `roots` objects at the top, each with `children` children.
std::string StageText(int roots, int children) {
    std::string text = R"({"objects": [)";
    for (int r = 0; r < roots; ++r) {
        text += r == 0 ? "" : ",";
        text += R"({"name": "Root", "position": [)" + std::to_string(r % 100) +
                R"(, 0, 0], "children": [)";
        for (int c = 0; c < children; ++c) {
            text += c == 0 ? R"({"name": "Leaf"})" : R"(,{"name": "Leaf"})";
        }
        text += "]}";
    }
    return text + "]}";
}

void BM_LoadRunAndTearDownStage(benchmark::State& state) {
    const int roots = static_cast<int>(state.range(0));
    const int children = 100000 / roots - 1;
    const std::string text = StageText(roots, children);
    engine::RegisterEngineComponents();
    for (auto _ : state) {
        engine::Runtime runtime;
        const engine::StageLoadResult result = engine::LoadStageFromText(text, "big.stage");
        if (!result.ok()) {
            state.SkipWithError("the stage did not load");
            break;
        }
        for (int frame = 0; frame < 60; ++frame) {
            runtime.Frame(1.0f / 60.0f);
        }
        runtime.LoadEmptyScene("after");
    }
    state.counters["objects"] = roots * (children + 1);
}
// Many roots (the quadratic case before) and a few deep ones.
BENCHMARK(BM_LoadRunAndTearDownStage)
    ->Arg(100000)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
