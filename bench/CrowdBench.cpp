#include "MallocCount.h"
#include "ZombiePlayerStage.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/zombie/ZombieFollowerGenerator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// Counts the physics steps the frame loop runs.
class StepCounter : public engine::Component {
public:
    static inline long steps = 0;
    void FixedUpdate() override { ++steps; }
};

// The zombie player on a straight road, holding the finger down, with the crowd of the zombie
// templates; the road reaches far enough back for every row of the formation.
const std::string kStage = bench::ZombiePlayerStage(12.0f, 40800.0f, -20000.0f);

// One frame of 1/60 s per iteration with N followers in formation behind the running player:
// their follow steps, controller moves and animators, and the player's own step.
void BM_ZombieCrowdFrame(benchmark::State& state) {
    const int followers = static_cast<int>(state.range(0));
    engine::Log::SetConsoleEnabled(false);
    engine::Runtime runtime;
    game::RegisterGameComponents();
    if (!engine::LoadStageFromText(kStage, "crowd-bench.stage.json").ok()) {
        state.SkipWithError("the bench stage does not load");
        return;
    }
    engine::GameObject* player = bench::ReadyTheCrowd(runtime, followers);
    player->AddComponent<StepCounter>();
    auto* crowd = player->GetComponent<game::ZombieFollowerGenerator>();
    const long stepsBefore = StepCounter::steps;
    const std::uint64_t allocationsBefore = bench_support::MallocCount();
    for (auto _ : state) {
        runtime.Frame(bench::kFrameSeconds);
    }
    // Read before the counters below allocate their names.
    const std::uint64_t allocations = bench_support::MallocCount() - allocationsBefore;
    const double steps = static_cast<double>(StepCounter::steps - stepsBefore);
    const double frames = static_cast<double>(state.iterations());
    // The whole frame's CPU time, shared out over the followers and the physics steps it ran
    // (shown inverted, so "1u" reads as one microsecond).
    state.counters["per_follower_step"] = benchmark::Counter(
        steps * followers, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["followers"] = crowd->CurrentNumberOfFollowers();
    engine::InputDevice::ReleaseMouseButton(0);
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_ZombieCrowdFrame)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(240)
    ->Unit(benchmark::kMillisecond);

}  // namespace
