/*
 * Measures character moves and downward raycasts against a walled road mesh. The engine's
 * controller and the Bullet baseline get the same starts, waypoints and steering, so their times
 * per move can be compared. Each step reads where a follower stands, lets Steer turn that into a
 * displacement and hands it to the controller; 100 untimed steps come before the measured ones.
 */
#include "WalledRoad.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/BulletCharacterBaseline.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using engine::Vec3;

constexpr float kRoadWidth = 8.0f;
constexpr float kRoadLength = 400.0f;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 3.0f;

// Followers walk a zigzag of waypoints that lie beyond the walls, so that every move presses
// into a wall while standing on the road: the grounded-with-wall-contact case.
Vec3 Waypoint(int follower, int leg) {
    // Sides alternate with the leg and between neighbours: follower 0 heads for x = 5, z = 10 and
    // then x = -5, z = 14, while follower 1 does the mirror image.
    const float side = (leg + follower) % 2 == 0 ? 1.0f : -1.0f;
    return {side * (0.5f * kRoadWidth + 1.0f), 0.0f, 10.0f + 4.0f * static_cast<float>(leg)};
}

// Six abreast over the first 200 m of road whatever their number, so that 100 and 1000
// followers touch the same stretch of mesh (1000 walk in rows 1.2 m apart, 100 in rows 12 m).
Vec3 Start(int follower, int count) {
    const int columns = 6;
    // With 1000 followers the last one is in row 166 at z = 204.2; with 100 it is in row 16 at z =
    // 197. The count must not be zero.
    const float rowSpacing = 1.2f * 1000.0f / static_cast<float>(count);
    return {-2.5f + static_cast<float>(follower % columns), 0.1f,
            5.0f + rowSpacing * static_cast<float>(follower / columns)};
}

// Near the road's end a follower goes back to its start (rare: once per ~300 m walked).
constexpr float kWrapZ = kRoadLength - 20.0f;

// Steering state kept from step to step; its index in the vector must match that of the
// controller.
struct Follower {
    int leg = 0;
    // Downward speed in metres per second, positive when falling.
    float fall = 0.0f;
};

// Returns the displacement for one step, not a velocity, and updates the follower's leg and fall
// speed on the way.
Vec3 Steer(Follower& follower, int index, const Vec3& at, bool grounded) {
    Vec3 target = Waypoint(index, follower.leg);
    // Advances one leg per call at most. A follower starting at z = 204 on leg 0 therefore needs
    // about fifty calls to catch up with its waypoints, which the 100 untimed steps cover.
    if (at.z > target.z) {
        ++follower.leg;
        target = Waypoint(index, follower.leg);
    }
    Vec3 flat = target - at;
    // Height is dropped before normalising so that the walking speed stays at 3 m/s, or 0.06 m a
    // step, whatever the follower's height.
    flat.y = 0.0f;
    const Vec3 direction = engine::math::NormalizedOrZero(flat);
    // On the ground a constant 1 m/s presses the follower 0.02 m into the road each step; in the
    // air the speed grows by about 0.196 m/s a step.
    follower.fall = grounded ? 1.0f : follower.fall + 9.81f * kStep;
    return (direction * kSpeed - Vec3(0, follower.fall, 0)) * kStep;
}

void BM_ControllerMove(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Runtime runtime;
    engine::GameObject::Create("road")->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        bench_support::MakeWalledRoad(kRoadWidth, kRoadLength, 1.0f));
    std::vector<engine::CharacterController*> controllers;
    for (int i = 0; i < count; ++i) {
        engine::GameObject* object = engine::GameObject::Create("follower");
        object->transform()->SetPosition(Start(i, count));
        auto* controller = object->AddComponent<engine::CharacterController>();
        controller->SetRadius(0.3f);
        controller->SetHeight(1.8f);
        controller->SetCenter({0, 0.9f, 0});
        controllers.push_back(controller);
    }
    std::vector<Follower> followers(controllers.size());
    auto stepAll = [&] {
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            engine::CharacterController* c = controllers[i];
            if (c->transform()->position().z > kWrapZ) {
                c->transform()->SetPosition(Start(static_cast<int>(i), count));
                followers[i].leg = 0;
            }
            // Position and ground contact are read before the move, so the steering works from the
            // result of the previous step.
            c->Move(Steer(followers[i], static_cast<int>(i), c->transform()->position(),
                          c->isGrounded()));
        }
    };
    // Settle onto the road and reach the walls before measuring.
    for (int i = 0; i < 100; ++i) {
        stepAll();
    }
    for (auto _ : state) {
        stepAll();
    }
    // Taken from the last step only, to show that the crowd really was on the road and at the
    // walls while it was timed.
    int grounded = 0;
    int walled = 0;
    for (engine::CharacterController* c : controllers) {
        grounded += c->isGrounded() ? 1 : 0;
        walled += engine::HasFlag(c->collisionFlags(), engine::CollisionFlags::Sides) ? 1 : 0;
    }
    // The rate is count times iterations over time, and inverting it gives the time of one move:
    // 100 followers in a 500 µs step read as 5 µs.
    state.counters["per_move"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["grounded"] = static_cast<double>(grounded) / count;
    state.counters["at_wall"] = static_cast<double>(walled) / count;
}
// A fixed number of steps keeps runs comparable: the crowd at the walls changes as they walk.
BENCHMARK(BM_ControllerMove)->Arg(100)->Arg(1000)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The same walk with Bullet's own character controller, as a yardstick for BM_ControllerMove.
void BM_BulletKinematicCharacterMove(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Runtime runtime;
    engine::GameObject::Create("road")->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        bench_support::MakeWalledRoad(kRoadWidth, kRoadLength, 1.0f));
    std::vector<std::unique_ptr<engine::BulletCharacterBaseline>> controllers;
    for (int i = 0; i < count; ++i) {
        controllers.push_back(
            std::make_unique<engine::BulletCharacterBaseline>(Start(i, count), 0.3f, 1.8f, 0.3f));
    }
    std::vector<Follower> followers(controllers.size());
    auto stepAll = [&] {
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            engine::BulletCharacterBaseline& c = *controllers[i];
            if (c.feet().z > kWrapZ) {
                c.Warp(Start(static_cast<int>(i), count));
                followers[i].leg = 0;
            }
            // The grounded flag only affects the vertical part, which is cleared below, so a
            // constant will do.
            Vec3 motion = Steer(followers[i], static_cast<int>(i), c.feet(), true);
            // Bullet's controller applies its own gravity.
            motion.y = 0.0f;
            c.Move(motion, kStep);
        }
    };
    for (int i = 0; i < 100; ++i) {
        stepAll();
    }
    for (auto _ : state) {
        stepAll();
    }
    int grounded = 0;
    for (const auto& c : controllers) {
        grounded += c->onGround() ? 1 : 0;
    }
    state.counters["per_move"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["grounded"] = static_cast<double>(grounded) / count;
}
BENCHMARK(BM_BulletKinematicCharacterMove)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

void BM_RaycastRoad(benchmark::State& state) {
    engine::Runtime runtime;
    engine::GameObject::Create("road")->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        bench_support::MakeWalledRoad(kRoadWidth, kRoadLength, 1.0f));
    engine::RaycastHit hit;
    float z = 0.0f;
    int hits = 0;
    for (auto _ : state) {
        // Rays advance 0.37 m at a time, so successive ones strike different places in the 1 m
        // cells; past z = 398 they start again at 0.5.
        z = z > kRoadLength - 2.0f ? 0.5f : z + 0.37f;
        hits += engine::Physics::Raycast({0.3f, 2.0f, z}, {0, -1, 0}, hit, 5.0f) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    // Averaged over the iterations, so 1 means that every ray found the road.
    state.counters["hit_rate"] =
        benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaycastRoad);

}  // namespace
