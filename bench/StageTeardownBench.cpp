// A stage of 100,000 objects loaded from its file, run for one second and torn down: teardown
// used to be quadratic in the number of roots (each removal scanned the root list). Then 100,000
// siblings destroyed in one frame, oldest first or in a random order: each removal used to search
// and shift its sibling list.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/StageLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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

enum class Order { OldestFirst, Random };

// range(0): 1 puts the siblings under one parent, 0 makes them roots; range(1) is the Order.
void BM_DestroySiblings(benchmark::State& state) {
    constexpr int kSiblings = 100000;
    const bool underParent = state.range(0) != 0;
    const auto order = static_cast<Order>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        engine::Runtime runtime;
        engine::Transform* parent =
            underParent ? engine::GameObject::Create("Parent")->transform() : nullptr;
        std::vector<engine::GameObject*> siblings;
        siblings.reserve(kSiblings);
        for (int i = 0; i < kSiblings; ++i) {
            siblings.push_back(engine::GameObject::Create("Sibling", parent));
        }
        if (order == Order::Random) {
            std::shuffle(siblings.begin(), siblings.end(), std::mt19937(7));
        }
        state.ResumeTiming();
        for (engine::GameObject* sibling : siblings) {
            engine::Destroy(sibling);
        }
        runtime.Frame(1.0f / 60.0f);
        state.PauseTiming();
        if (runtime.ActiveScene().objectCount() != (underParent ? 1u : 0u)) {
            state.SkipWithError("siblings were left");
        }
        runtime.LoadEmptyScene("after");
        state.ResumeTiming();
    }
    state.counters["siblings"] = kSiblings;
}
BENCHMARK(BM_DestroySiblings)
    ->ArgNames({"underParent", "random"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
