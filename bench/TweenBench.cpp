#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Counts heap allocations so that the frame benchmarks can prove they allocate nothing. The
// standard operator delete releases with free(), which matches the malloc() below.
std::atomic<long> g_allocations{0};
}  // namespace

// Not inlined, so that the compiler pairs the call with operator delete rather than with malloc().
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

namespace {

// Long enough that no tween finishes while the benchmark runs.
constexpr float kForever = 1.0e9f;

void ReportAllocations(benchmark::State& state, long before) {
    const long allocations = g_allocations.load() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) {
        state.SkipWithError("the per-frame tween update allocated");
    }
}

// One frame of N transform tweens.
void BM_TransformTweensPerFrame(benchmark::State& state) {
    engine::Runtime runtime;
    for (int i = 0; i < state.range(0); ++i) {
        engine::Transform* target = engine::GameObject::Create("mover")->transform();
        engine::Tween::LocalMoveY(target, 3.0f, kForever).SetEase(engine::Ease::OutExpo);
    }
    runtime.Frame(1.0f / 60.0f);
    const long before = g_allocations.load();
    for (auto _ : state) {
        runtime.Frame(1.0f / 60.0f);
    }
    ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransformTweensPerFrame)->Arg(100)->Arg(1000)->Arg(10000);

// One frame of N looping sequences, each with a callback and a getter/setter tween.
void BM_LoopingSequencesPerFrame(benchmark::State& state) {
    engine::Runtime runtime;
    std::vector<float> values(static_cast<std::size_t>(state.range(0)), 0.0f);
    int calls = 0;
    for (float& value : values) {
        engine::Sequence::Create()
            .InsertCallback(0.25f, [&calls] { ++calls; })
            .Insert(0.0f, engine::Tween::Float([&value] { return value; },
                                               [&value](float v) { value = v; }, 1.0f, 0.5f))
            .SetLoops(-1);
    }
    runtime.Frame(1.0f / 60.0f);
    const long before = g_allocations.load();
    for (auto _ : state) {
        runtime.Frame(1.0f / 60.0f);
    }
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoopingSequencesPerFrame)->Arg(100)->Arg(1000);

}  // namespace
