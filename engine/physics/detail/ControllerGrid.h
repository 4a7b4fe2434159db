#pragma once

// Internal to engine/physics: the character controllers' broadphase. Controllers stay out of
// Bullet's tree: a crowd on a road is many capsules of about one size spread over a plane,
// which a uniform grid over x and z finds in constant time per query, where re-inserting each
// moved capsule into Bullet's tree costs more the larger the crowd.

#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
class Collider;
}

namespace engine::physics_detail {

struct ColliderState;

// Capsule boxes bucketed by the cell of their centre, in flat arrays: moving within a cell
// rewrites the box, crossing into another relinks one entry. Allocates only when it grows.
class ControllerGrid {
public:
    static constexpr int kNone = -1;
    // About two capsules across: a query of one capsule's move reads a few cells.
    static constexpr float kCellSize = 2.0f;

    // A controller's upright capsule as last placed, kept here so that a move reads its
    // neighbours from the grid's flat array alone.
    struct Capsule {
        ColliderState* state = nullptr;
        Collider* collider = nullptr;
        Vec3 center{0.0f};
        float radius = 0.0f;
        float halfSegment = 0.0f;
        int layer = 0;
    };

    // A slot that queries skip until Place gives it a capsule.
    int Add(ColliderState* state, Collider* collider);
    void Remove(int slot);
    void Place(int slot, const Vec3& center, float radius, float halfSegment, int layer);

    // Calls visit(const Capsule&) for every placed entry whose box overlaps [lo, hi], in an
    // order that depends only on the calls made so far.
    template <class Visit>
    void Query(const Vec3& lo, const Vec3& hi, Visit&& visit) const;
    // Calls visit(const Capsule&) once for every placed entry whose box the segment from `from`
    // to `to` crosses. Costs the cells along the segment within the boxes placed so far, or
    // one pass over the entries when that is fewer.
    template <class Visit>
    void QueryRay(const Vec3& from, const Vec3& to, Visit&& visit);

private:
    struct Entry {
        Capsule capsule;
        Vec3 lo{0.0f};
        Vec3 hi{0.0f};
        std::int32_t cx = 0;
        std::int32_t cz = 0;
        int bucket = kNone;  // none until placed
        int prev = kNone;
        int next = kNone;
        // The last ray query that visited it.
        std::uint32_t seenBy = 0;
    };

    static std::int32_t CellOf(float coordinate);
    int BucketOf(std::int32_t cx, std::int32_t cz) const;
    void Link(int slot);
    void Unlink(int slot);
    void Rehash(std::size_t bucketCount);
    static bool Overlaps(const Entry& e, const Vec3& lo, const Vec3& hi);
    static bool SegmentCrosses(const Entry& e, const Vec3& from, const Vec3& to);
    // Visits the placed entries overlapping [lo, hi], const or not as `self` is.
    template <class Self, class VisitEntry>
    static void Walk(Self& self, const Vec3& lo, const Vec3& hi, VisitEntry&& visit);
    // The part of the segment inside the box that holds every box placed since the grid was
    // last empty; false when none is.
    bool ClipToPlaced(Vec3& from, Vec3& to) const;

    std::vector<Entry> entries_;
    std::vector<int> freeSlots_;
    std::vector<int> heads_;
    std::size_t live_ = 0;
    // Largest horizontal half extent placed so far: how far beyond its cell a box can reach.
    float reach_ = 0.0f;
    Vec3 placedLo_{0.0f};
    Vec3 placedHi_{-1.0f};
    std::uint32_t rayQueries_ = 0;
};

template <class Visit>
void ControllerGrid::Query(const Vec3& lo, const Vec3& hi, Visit&& visit) const {
    Walk(*this, lo, hi, [&visit](const Entry& e) { visit(e.capsule); });
}

template <class Self, class VisitEntry>
void ControllerGrid::Walk(Self& self, const Vec3& lo, const Vec3& hi, VisitEntry&& visit) {
    if (self.live_ == 0) {
        return;
    }
    const std::int64_t x0 = CellOf(lo.x - self.reach_);
    const std::int64_t x1 = CellOf(hi.x + self.reach_);
    const std::int64_t z0 = CellOf(lo.z - self.reach_);
    const std::int64_t z1 = CellOf(hi.z + self.reach_);
    // A query wider than the crowd is cheaper as a scan.
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<std::int64_t>(self.live_)) {
        for (auto& e : self.entries_) {
            if (e.bucket != kNone && Overlaps(e, lo, hi)) {
                visit(e);
            }
        }
        return;
    }
    for (auto cx = static_cast<std::int32_t>(x0); cx <= x1; ++cx) {
        for (auto cz = static_cast<std::int32_t>(z0); cz <= z1; ++cz) {
            for (int at = self.heads_[static_cast<std::size_t>(self.BucketOf(cx, cz))];
                 at != kNone;) {
                auto& e = self.entries_[static_cast<std::size_t>(at)];
                // Other cells share buckets; each entry is met through its own cell only.
                if (e.cx == cx && e.cz == cz && Overlaps(e, lo, hi)) {
                    visit(e);
                }
                at = e.next;
            }
        }
    }
}

template <class Visit>
void ControllerGrid::QueryRay(const Vec3& from, const Vec3& to, Visit&& visit) {
    Vec3 a = from;
    Vec3 b = to;
    if (live_ == 0 || !ClipToPlaced(a, b)) {
        return;
    }
    const std::uint32_t query = ++rayQueries_;
    auto once = [&](Entry& e) {
        if (e.seenBy != query && SegmentCrosses(e, from, to)) {
            e.seenBy = query;
            visit(e.capsule);
        }
    };
    // Pieces about a cell long, each met as a box query: a long ray costs the cells it crosses.
    const float across = std::max(std::abs(b.x - a.x), std::abs(b.z - a.z));
    const int pieces = std::max(1, static_cast<int>(std::ceil(across / kCellSize)));
    const float cellsAcross = std::ceil(2.0f * reach_ / kCellSize) + 2.0f;
    if (static_cast<float>(pieces) * cellsAcross * cellsAcross > static_cast<float>(live_)) {
        for (Entry& e : entries_) {
            if (e.bucket != kNone) {
                once(e);
            }
        }
        return;
    }
    for (int i = 0; i < pieces; ++i) {
        const Vec3 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(pieces));
        const Vec3 q = a + (b - a) * (static_cast<float>(i + 1) / static_cast<float>(pieces));
        Walk(*this, glm::min(p, q), glm::max(p, q), once);
    }
}

}  // namespace engine::physics_detail
