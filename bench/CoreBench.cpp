#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public engine::Component {
public:
    void Update() override { transform()->Rotate({0.0f, 90.0f * 0.016f, 0.0f}); }
    void FixedUpdate() override { ++steps; }
    int steps = 0;
};

// Cost of one frame (with its physics steps) for a scene of N behaviours.
void BM_FrameWithBehaviours(benchmark::State& state) {
    engine::Runtime runtime;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject::Create("spinner")->AddComponent<Spinner>();
    }
    for (auto _ : state) {
        runtime.Frame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(100)->Arg(1000);

}  // namespace
