#include "HumanoidCrowd.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModel.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/DrawList.h"
#include "game/GameComponents.h"

#include <benchmark/benchmark.h>

namespace {

// Our CPU work of drawing one frame of an animated humanoid crowd, without a GL context: the
// pre-render notification, then culling and sorting into the draw list that the GL passes turn
// into instanced calls. Posing (the runtime's frame) runs outside the timing, but it leaves every
// part's world matrix stale, so each timed frame recomputes them as a real one does.
void BM_RenderCpuOfAnimatedCrowd(benchmark::State& state) {
    engine::Runtime runtime;
    engine::Screen::SetResolution(1280, 720);
    game::RegisterGameComponents();
    bench::BuildHumanoidCrowd(static_cast<int>(state.range(0)));
    runtime.Frame(1.0f / 60.0f);
    engine::Camera& camera = *engine::Camera::main();
    engine::gl::DrawList list;
    for (auto _ : state) {
        state.PauseTiming();
        runtime.Frame(1.0f / 60.0f);
        state.ResumeTiming();
        engine::RenderModel::NotifyWillRender(camera);
        list.Gather(camera);
        benchmark::DoNotOptimize(list.opaque().data());
    }
    state.counters["draws"] = static_cast<double>(list.opaque().size());
    state.counters["renderers"] = list.renderers();
    engine::Screen::Reset();
}
BENCHMARK(BM_RenderCpuOfAnimatedCrowd)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
