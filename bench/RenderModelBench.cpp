/*
 * Times three separate pieces of CPU work on the rendering side: the notification before a render,
 * a scaled texture blit and the rebuilding of a road. Each benchmark sets up its own runtime and
 * scene outside the loop and reports its throughput in objects, target pixels or path samples.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/path/Path.h"
#include "engine/path/RoadMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModel.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The pre-render walk for a scene of N rendered objects, half of them in view.
void BM_NotifyWillRender(benchmark::State& state) {
    engine::Runtime runtime;
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject* cube = engine::CreatePrimitive(engine::PrimitiveType::Cube);
        // Even cubes go 10 units in front of the camera and odd ones 10 behind, so the walk meets
        // both cases in turn.
        cube->transform()->SetPosition({0.0f, 0.0f, i % 2 == 0 ? 10.0f : -10.0f});
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::RenderModel::NotifyWillRender(*camera));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NotifyWillRender)->Arg(100)->Arg(1000);

// A resized copy on the CPU, as the texture utilities make one.
void BM_BlitScaled(benchmark::State& state) {
    engine::Runtime runtime;
    const int side = static_cast<int>(state.range(0));
    engine::Texture2D* source = engine::Texture2D::Create(side * 2, side);
    auto* target = engine::RenderTexture::GetTemporary(side, side);
    for (auto _ : state) {
        // Scale 0.5 with offset 0.25 takes the middle half of the double-width source: for a side
        // of 256, columns 128 to 384 of 512.
        engine::Graphics::Blit(source, target, {0.5f, 1.0f}, {0.25f, 0.0f});
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_BlitScaled)->Arg(256)->Arg(512);

// Rebuilding a stage-length road after its path changed.
void BM_RoadRebuild(benchmark::State& state) {
    engine::Runtime runtime;
    engine::GameObject* object = engine::GameObject::Create("Road");
    auto* path = object->AddComponent<engine::PathCreator>();
    auto* road = object->AddComponent<engine::RoadMeshCreator>();
    // Ties the road to the path, so that new anchors concern the mesh as well.
    road->pathCreator = path;
    std::vector<engine::Vec3> anchors;
    for (int i = 0; i < 20; ++i) {
        // A zigzag between x = 0 and x = 8 with an anchor every 25 units, ending at z = 475.
        anchors.emplace_back(i % 2 == 0 ? 0.0f : 8.0f, 0.0f, 25.0f * static_cast<float>(i));
    }
    for (auto _ : state) {
        // No frame runs in this loop, so only work done within SetAnchors itself is timed.
        path->SetAnchors(anchors);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(path->samples().size()));
}
BENCHMARK(BM_RoadRebuild);

}  // namespace
