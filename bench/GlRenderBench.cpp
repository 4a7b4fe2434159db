/*
 * Times whole frames of an animated humanoid crowd drawn through OpenGL, from the runtime's update
 * to the finished picture. The context, the renderer and the offscreen target are created in turn,
 * and a failure of one skips the benchmark with its error text. The scene is built once, outside
 * the timing, and the renderer's statistics are read after the loop.
 */
#include "HumanoidCrowd.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlFrameTarget.h"
#include "engine/render/gl/GlRenderer.h"
#include "game/GameComponents.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// One frame of the crowd at 1280 × 720: the runtime's frame (animators pose every body), then
// the drawing into an offscreen framebuffer, waited for to the end.
void BM_GlFrameOfAnimatedCrowd(benchmark::State& state) {
    std::string error;
    // Declared before the renderer and the target so that it is destroyed after them, as locals go
    // in reverse order.
    const std::unique_ptr<engine::gl::GlContext> context = engine::gl::GlContext::Create(error);
    if (!context) {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    const std::unique_ptr<engine::gl::GlRenderer> renderer =
        engine::gl::GlRenderer::Create(*context, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Runtime runtime;
    engine::Screen::SetResolution(kWidth, kHeight);
    game::RegisterGameComponents();
    bench::BuildHumanoidCrowd(static_cast<int>(state.range(0)));
    // A first frame outside the timing, so that the loop doesn't pay for what only a new scene has
    // to do.
    runtime.Frame(1.0f / 60.0f);

    const std::unique_ptr<engine::gl::GlFrameTarget> target =
        engine::gl::GlFrameTarget::Create(kWidth, kHeight, error);
    if (!target) {
        state.SkipWithError(error.c_str());
        return;
    }

    engine::Camera& camera = *engine::Camera::main();
    const engine::Rect area{0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)};
    for (auto _ : state) {
        runtime.Frame(1.0f / 60.0f);
        renderer->Draw(camera, area);
        target->Finish();
    }
    state.counters["drawCalls"] = renderer->stats().drawCalls;
    state.counters["triangles"] = renderer->stats().triangles;
    state.counters["objects"] = renderer->stats().objects;

    engine::Screen::Reset();
}
// Real time is needed because waiting for the GPU takes hardly any CPU time, which would otherwise
// be the measure.
BENCHMARK(BM_GlFrameOfAnimatedCrowd)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
