#pragma once

// Internal to engine/physics: the character controllers' own broadphase. A crowd on a road is
// many capsules of about one size spread over a plane, which a uniform grid over x and z finds
// in constant time per query, where Bullet's tree costs more the larger the crowd.

#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine::physics_detail {

struct ColliderState;

// Capsule boxes bucketed by the cell of their centre, in flat arrays: moving within a cell
// rewrites the box, crossing into another relinks one entry. Allocates only when it grows.
class ControllerGrid {
public:
    static constexpr int kNone = -1;

    // A slot that queries skip until Place gives it a box.
    int Add(ColliderState* state);
    void Remove(int slot);
    void Place(int slot, const Vec3& lo, const Vec3& hi);

    // Calls visit(ColliderState*) for every placed entry whose box overlaps [lo, hi], in an
    // order that depends only on the calls made so far.
    template <class Visit>
    void Query(const Vec3& lo, const Vec3& hi, Visit&& visit) const;

private:
    struct Entry {
        ColliderState* state = nullptr;
        Vec3 lo{0.0f};
        Vec3 hi{0.0f};
        std::int32_t cx = 0;
        std::int32_t cz = 0;
        int bucket = kNone;  // none until placed
        int prev = kNone;
        int next = kNone;
    };

    static std::int32_t CellOf(float coordinate);
    int BucketOf(std::int32_t cx, std::int32_t cz) const;
    void Link(int slot);
    void Unlink(int slot);
    void Rehash(std::size_t bucketCount);
    static bool Overlaps(const Entry& e, const Vec3& lo, const Vec3& hi);

    std::vector<Entry> entries_;
    std::vector<int> freeSlots_;
    std::vector<int> heads_;
    std::size_t live_ = 0;
    // Largest horizontal half extent placed so far: how far beyond its cell a box can reach.
    float reach_ = 0.0f;
};

template <class Visit>
void ControllerGrid::Query(const Vec3& lo, const Vec3& hi, Visit&& visit) const {
    if (live_ == 0) {
        return;
    }
    const std::int64_t x0 = CellOf(lo.x - reach_);
    const std::int64_t x1 = CellOf(hi.x + reach_);
    const std::int64_t z0 = CellOf(lo.z - reach_);
    const std::int64_t z1 = CellOf(hi.z + reach_);
    // A query wider than the crowd is cheaper as a scan.
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<std::int64_t>(live_)) {
        for (const Entry& e : entries_) {
            if (e.bucket != kNone && Overlaps(e, lo, hi)) {
                visit(e.state);
            }
        }
        return;
    }
    for (auto cx = static_cast<std::int32_t>(x0); cx <= x1; ++cx) {
        for (auto cz = static_cast<std::int32_t>(z0); cz <= z1; ++cz) {
            for (int at = heads_[static_cast<std::size_t>(BucketOf(cx, cz))]; at != kNone;) {
                const Entry& e = entries_[static_cast<std::size_t>(at)];
                // Other cells share buckets; each entry is met through its own cell only.
                if (e.cx == cx && e.cz == cz && Overlaps(e, lo, hi)) {
                    visit(e.state);
                }
                at = e.next;
            }
        }
    }
}

}  // namespace engine::physics_detail
