// A crowd of followers keeping formation behind a leader, stepped by the frame loop: the cost of
// one follower's physics step as the crowd grows, and the heap allocations of a steady frame.

#include "MallocCount.h"
#include "WalledRoad.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "game/zombie/FollowerCharacterController.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr float kLeaderSpeed = 4.0f;
constexpr float kCell = 2.0f;
constexpr int kRoadCells = 5;
constexpr float kRoadLength = 1400.0f;
constexpr int kColumns = 8;
constexpr float kColumnSpacing = 1.0f;
constexpr float kRowSpacing = 0.8f;
// Far enough up the road that 3000 followers in formation stand on it.
constexpr float kLeaderStart = 310.0f;

// Slot of follower `index` behind the leader, in the leader's axes.
Vec3 Slot(int index) {
    const int column = index % kColumns;
    const int row = index / kColumns + 1;
    return {(static_cast<float>(column) - 0.5f * (kColumns - 1)) * kColumnSpacing, 0.0f,
            -kRowSpacing * static_cast<float>(row)};
}

void MakeFollower(int index, engine::Transform& leader) {
    engine::GameObject* object = engine::GameObject::Create("follower");
    object->transform()->SetPosition(leader.position() + Slot(index) + Vec3(0.0f, 0.05f, 0.0f));
    auto* controller = object->AddComponent<engine::CharacterController>();
    controller->SetRadius(0.3f);
    controller->SetHeight(1.8f);
    controller->SetCenter({0, 0.9f, 0});
    // Where a body would hang, turning with the follower.
    engine::GameObject::Create("pivot", object->transform())
        ->transform()
        ->SetLocalPosition({0, 0.9f, 0});
    auto* follower = object->AddComponent<game::FollowerCharacterController>();
    follower->speed = kLeaderSpeed;
    follower->SetBoostSpeed(2.0f);
    follower->followTarget = &leader;
    follower->followTargetOffset = Slot(index);
}

// Counters: seconds per follower per physics step (shown inverted, so "1u" reads as one
// microsecond) and heap allocations per frame.
void BM_FollowerCrowdStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Runtime runtime;
    engine::GameObject::Create("road")->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        bench_support::MakeWalledRoad(kCell * kRoadCells, kRoadLength, kCell));
    engine::GameObject* leader = engine::GameObject::Create("leader");
    leader->transform()->SetPosition({0.0f, 0.0f, kLeaderStart});
    for (int i = 0; i < count; ++i) {
        MakeFollower(i, *leader->transform());
    }
    auto frame = [&] {
        leader->transform()->Translate({0.0f, 0.0f, kLeaderSpeed * kStep}, engine::Space::World);
        runtime.Frame(kStep);
    };
    // Land, start walking and let every scratch list reach its size.
    for (int i = 0; i < 50; ++i) {
        frame();
    }
    const std::uint64_t mallocsBefore = bench_support::MallocCount();
    for (auto _ : state) {
        frame();
    }
    // Read before the counters below allocate their names.
    const std::uint64_t mallocs = bench_support::MallocCount() - mallocsBefore;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["per_follower_step"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(mallocs) / frames;
}

// Frames per size chosen so that the leader stays on the road and each size runs about as long.
BENCHMARK(BM_FollowerCrowdStep)->Arg(100)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowerCrowdStep)->Arg(300)->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowerCrowdStep)->Arg(1000)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowerCrowdStep)->Arg(3000)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
