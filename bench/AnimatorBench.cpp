/*
 * Times whole runtime frames with many animators, in two setups. The first has bare animators on a
 * controller with many parameters, to weigh the testing of transitions; the second has humanoid
 * bodies whose clips pose them, with or without reading the resulting bones. In both, the
 * animators share one controller, each iteration is one frame of a sixtieth of a second, and
 * parameters set at fixed frame counts cause state changes at a steady rate.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/character/HumanoidBody.h"
#include "game/character/HumanoidClips.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using engine::AnimatorCondition;

// A runner-sized controller: about twenty parameters, a handful of states, transitions that
// are mostly tested and rarely fire, as in play.
engine::AnimatorController* RunnerController() {
    auto* controller = engine::DataAssets::Create<engine::AnimatorController>();
    // Seven named parameters and thirteen extras make twenty. Speed starts at 1, above the 0.1
    // threshold, so animators can leave Idle for Run without anyone setting it.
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
    // The benchmark sets neither Hit nor Slide, so these transitions add conditions to test
    // without being taken.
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
    std::vector<engine::Mat4> bones;
    for (auto _ : state) {
        // The first trigger falls on frame 30, then every half second of game time. The loop that
        // sets it is part of the measured time.
        if (++frame % 30 == 0) {
            for (engine::Animator* animator : animators) {
                animator->SetTrigger("Jump");
            }
        }
        runtime.Frame(1.0f / 60.0f);
    }
    // Needs at least one animator, so the benchmark's argument can't be 0.
    benchmark::DoNotOptimize(animators.front()->GetCurrentAnimatorStateInfo(0));
    // Counts animators rather than frames: 100 iterations with 1000 of them are 100,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorsPerFrame)->Arg(1000);

// Idle, walk and run, each playing its humanoid clip, paced by multipliers as in play.
engine::AnimatorController* HumanoidController() {
    namespace clips = game::humanoid_clips;
    auto* controller = engine::DataAssets::Create<engine::AnimatorController>();
    controller->AddFloat("Speed");
    controller->AddFloat("RunMultiplier", 1.0f);
    controller->AddState("Idle", 2.0f, true, "", std::string(clips::kIdle));
    controller->AddState("Walk", 1.0f, true, "", std::string(clips::kWalk));
    controller->AddState("Run", 0.7f, true, "RunMultiplier", std::string(clips::kRun));
    // The transitions form a ring: Idle to Walk above 0.1, Walk to Run above 3, Run to Idle below
    // 0.1. Speed 2 stops at Walk, 4 goes on through Walk to Run, and a runner set to 2 keeps
    // running.
    controller->AddTransition("Idle", "Walk", {AnimatorCondition::Greater("Speed", 0.1f)});
    controller->AddTransition("Walk", "Run", {AnimatorCondition::Greater("Speed", 3.0f)});
    controller->AddTransition("Run", "Idle", {AnimatorCondition::Less("Speed", 0.1f)});
    return controller;
}

// One frame of N humanoid bodies posed by their animators: a third idling, a third walking, a
// third running, every 60th frame a few of them changing state (with a cross-fade). With
// `readWorld` the frame also poses every body's figure from its bones' world matrices, as a
// renderer would.
void PosedHumanoids(benchmark::State& state, bool readWorld) {
    engine::Runtime runtime;
    engine::AnimatorController* controller = HumanoidController();
    std::vector<engine::Animator*> animators;
    std::vector<const engine::SkinnedMeshRenderer*> figures;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject* character = engine::GameObject::Create("character");
        // Rows of twenty: body 45 stands at x 5, z 2.
        character->transform()->SetPosition(
            {static_cast<float>(i % 20), 0.0f, static_cast<float>(i / 20)});
        auto* animator = character->AddComponent<engine::Animator>();
        animator->SetController(controller);
        // Speeds go 0, 2, 4 in turn, which settle as idling, walking and running; 300 bodies give
        // 100 of each.
        animator->SetFloat("Speed", static_cast<float>(i % 3) * 2.0f);
        // Runs from 0.80 to 1.19 over forty bodies, so the runners don't all keep the same pace.
        animator->SetFloat("RunMultiplier", 0.8f + 0.01f * static_cast<float>(i % 40));
        character->AddComponent<game::HumanoidBody>()->variant = i;
        // Looked up only after HumanoidBody is added, since nothing else in this loop adds a
        // renderer.
        figures.push_back(character->GetComponent<engine::SkinnedMeshRenderer>());
        animators.push_back(animator);
    }
    // Past the first cross-fades and binds.
    for (int i = 0; i < 30; ++i) {
        runtime.Frame(1.0f / 60.0f);
    }
    int frame = 0;
    std::vector<engine::Mat4> bones;
    for (auto _ : state) {
        if (++frame % 60 == 0) {
            // Touches every tenth body, starting one further along each time. On frame 60 these
            // are 1, 11, 21 and so on, 30 of 300: body 1 goes from speed 2 to 4, body 11 from 4 to
            // 0, body 21 from 0 to 2, so each moves on one state.
            for (std::size_t i = static_cast<std::size_t>(frame / 60) % 10; i < animators.size();
                 i += 10) {
                animators[i]->SetFloat("Speed", static_cast<float>((frame / 60 + i) % 3) * 2.0f);
            }
        }
        runtime.Frame(1.0f / 60.0f);
        if (readWorld) {
            // Clearing keeps the vector's capacity, so later frames can reuse its memory.
            bones.clear();
            for (const engine::SkinnedMeshRenderer* figure : figures) {
                benchmark::DoNotOptimize(figure->Pose(bones));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The baseline for the benchmark below: both run the same frames, so the gap between their times
// is the cost of the Pose calls.
void BM_PosedHumanoids(benchmark::State& state) {
    PosedHumanoids(state, false);
}
BENCHMARK(BM_PosedHumanoids)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_PosedHumanoidsWithWorldMatrices(benchmark::State& state) {
    PosedHumanoids(state, true);
}
BENCHMARK(BM_PosedHumanoidsWithWorldMatrices)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
