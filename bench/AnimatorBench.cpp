#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using engine::AnimatorCondition;

// A runner-sized controller: about twenty parameters, a handful of states, transitions that
// are mostly tested and rarely fire, as in play.
engine::AnimatorController* RunnerController() {
    auto* controller = engine::DataAssets::Create<engine::AnimatorController>();
    controller->AddFloat("Speed", 1.0f);
    controller->AddFloat("RunMultiplier", 1.0f);
    controller->AddBool("Grounded", true);
    controller->AddTrigger("Jump");
    controller->AddTrigger("Slide");
    controller->AddTrigger("Hit");
    controller->AddInt("Lane", 1);
    for (int i = 0; i < 13; ++i) {
        controller->AddFloat("Extra" + std::to_string(i));
    }
    controller->AddState("Idle", 1.0f, true);
    controller->AddState("Run", 0.7f, true, "RunMultiplier");
    controller->AddState("Jump", 0.6f, false);
    controller->AddState("Slide", 0.8f, false);
    controller->AddState("Stumble", 0.5f, false);
    controller->AddTransition("Idle", "Run", {AnimatorCondition::Greater("Speed", 0.1f)});
    controller->AddTransition("Run", "Idle", {AnimatorCondition::Less("Speed", 0.1f)});
    controller->AddTransition("Run", "Jump",
                              {AnimatorCondition::If("Jump"), AnimatorCondition::If("Grounded")});
    controller->AddTransition("Run", "Slide", {AnimatorCondition::If("Slide")});
    controller->AddTransition("Jump", "Run", {AnimatorCondition::If("Grounded")}, 1.0f);
    controller->AddTransition("Slide", "Run", {}, 1.0f);
    controller->AddTransition("Stumble", "Run", {}, 1.0f);
    controller->AddAnyStateTransition("Stumble", {AnimatorCondition::If("Hit")});
    return controller;
}

// One frame of N animators; every 30th frame a trigger makes each of them change state.
void BM_AnimatorsPerFrame(benchmark::State& state) {
    engine::Runtime runtime;
    engine::AnimatorController* controller = RunnerController();
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto* animator = engine::GameObject::Create("runner")->AddComponent<engine::Animator>();
        animator->SetController(controller);
        animators.push_back(animator);
    }
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0) {
            for (engine::Animator* animator : animators) {
                animator->SetTrigger("Jump");
            }
        }
        runtime.Frame(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(animators.front()->GetCurrentAnimatorStateInfo(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorsPerFrame)->Arg(1000);

}  // namespace
