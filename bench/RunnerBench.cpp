#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/runner/RunCharacterController.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRoadLayer = 8;

engine::GameObject* MakeRoad(float width, float length) {
    engine::Physics::SetLayerName(kRoadLayer, "Road");
    engine::GameObject* section = engine::GameObject::Create("Section");
    engine::GameObject* surface = engine::GameObject::Create("Surface", section->transform());
    surface->SetLayer(kRoadLayer);
    surface->transform()->SetLocalPosition({0.0f, -0.5f, length * 0.5f});
    surface->AddComponent<engine::BoxCollider>()->SetSize({width, 1.0f, length});
    return section;
}

game::RunCharacterController* MakeRunner() {
    engine::GameObject* object = engine::GameObject::Create("Runner");
    auto* controller = object->AddComponent<engine::CharacterController>();
    controller->SetRadius(0.3f);
    controller->SetHeight(1.8f);
    controller->SetCenter({0.0f, 0.9f, 0.0f});
    object->transform()->SetPosition({0.0f, 0.0f, 1.0f});
    return object->AddComponent<game::RunCharacterController>();
}

// One motion step of the player's runner: pointer tracking, the three sensor fans and the
// alignment ray, the controller move and the state update. Running, it is put back to the
// start of the road every few hundred steps, outside the timing.
void BM_RunnerPhysicsStep(benchmark::State& state) {
    const bool running = state.range(0) != 0;
    engine::Runtime runtime;
    MakeRoad(12.0f, 200.0f);
    game::RunCharacterController* runner = MakeRunner();
    runner->autoWalking = running;
    runner->speed = 6.0f;
    for (int i = 0; i < 5; ++i) {
        runtime.Frame(0.02f);
    }
    int steps = 0;
    for (auto _ : state) {
        runner->FixedUpdate();
        if (++steps == 500) {
            state.PauseTiming();
            runner->transform()->SetPosition({0.0f, 0.0f, 1.0f});
            runner->FixedUpdate();
            steps = 0;
            state.ResumeTiming();
        }
    }
    state.SetLabel(running ? "running" : "standing");
}
BENCHMARK(BM_RunnerPhysicsStep)->Arg(0)->Arg(1);

}  // namespace
