// A frame of the zombie stage at its busiest, headless: the zombie player running down a road with
// 1000 followers in formation behind it, beside 300 standing zombies of the horde template
// (ragdoll bones, animator, the stage item's trigger), all from the shipped zombie templates.
// Time per 1/60 s frame with the 0.02 s physics step, as the simulator runs the stage.

#include "ZombiePlayerStage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/zombie/ZombieFollowerGenerator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Standing zombies in four files along the road's sides, 2 m apart, from well behind the crowd's
// tail to ahead of the player: the outer followers pass through their triggers, the player's
// reach (down the middle) strikes none.
std::string StageText(int zombies) {
    std::string standing;
    constexpr float kFiles[] = {-7.5f, -6.0f, 6.0f, 7.5f};
    for (int i = 0; i < zombies; ++i) {
        const float x = kFiles[i % 4];
        const float z = 40.0f - 2.0f * static_cast<float>(i / 4);
        standing += R"(, {"template": "ZombieHordeItem", "name": "Standing", "position": [)" +
                    std::to_string(x) + ", 0, " + std::to_string(z) + "]}";
    }
    return bench::ZombiePlayerStage(24.0f, 2000.0f, 0.0f, standing);
}

void BM_ZombieStageFrame(benchmark::State& state) {
    const int followers = static_cast<int>(state.range(0));
    const int zombies = static_cast<int>(state.range(1));
    engine::Log::SetConsoleEnabled(false);
    engine::Runtime runtime;
    game::RegisterGameComponents();
    if (!engine::LoadStageFromText(StageText(zombies), "zombie-frame-bench.stage.json").ok()) {
        state.SkipWithError("the bench stage does not load");
        engine::Log::SetConsoleEnabled(true);
        return;
    }
    auto* crowd =
        bench::ReadyTheCrowd(runtime, followers)->GetComponent<game::ZombieFollowerGenerator>();
    for (auto _ : state) {
        runtime.Frame(bench::kFrameSeconds);
    }
    state.counters["followers"] = crowd->CurrentNumberOfFollowers();
    engine::InputDevice::ReleaseMouseButton(0);
    engine::Log::SetConsoleEnabled(true);
}
// Followers and standing zombies apart and together; 240 frames (4 s) keep the crowd beside the
// standing files.
BENCHMARK(BM_ZombieStageFrame)
    ->Args({1000, 0})
    ->Args({0, 300})
    ->Args({1000, 300})
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);

}  // namespace
