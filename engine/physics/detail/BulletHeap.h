#pragma once

// Internal to engine/physics: every allocation Bullet makes goes through a pool of our own, set
// up before main, so that blocks Bullet frees (broadphase tree nodes, pair arrays) serve its
// next requests instead of the heap, and its trips to the heap can be counted.

#include <cstdint>

namespace engine::physics_detail {

// Blocks the pool has taken from the heap since the program started.
std::uint64_t BulletHeapAllocations();

}  // namespace engine::physics_detail
