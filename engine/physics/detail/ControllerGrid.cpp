/*
 * Keeps the boxes of upright capsules in a hash table of square cells on the x-z plane, with each
 * bucket a doubly linked list threaded by index through one flat array. Add reserves a slot, Place
 * writes its box and links it under the cell of its centre, and Remove unlinks it and frees the
 * slot for reuse. Place also widens the bounds and the reach that limit how far queries search.
 * Bucket heads, entry links and the live count must change together, which Link, Unlink and Rehash
 * see to.
 */
#include "engine/physics/detail/ControllerGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine::physics_detail {
namespace {

// Must be a power of two, because BucketOf masks with the bucket count minus one.
constexpr std::size_t kMinBuckets = 256;

// Narrows [enter, leave], the segment's parameters from `from` (0) to `to` (1), to the part
// inside the box; false when no part is.
bool SegmentInBox(const Vec3& lo, const Vec3& hi, const Vec3& from, const Vec3& to, float& enter,
                  float& leave) {
    for (int axis = 0; axis < 3; ++axis) {
        const float start = from[axis];
        const float delta = to[axis] - start;
        // A segment parallel to this pair of faces never crosses them, so its start alone decides;
        // dividing by so small a delta would be meaningless.
        if (std::abs(delta) < 1e-12f) {
            if (start < lo[axis] || start > hi[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (lo[axis] - start) / delta;
        float t1 = (hi[axis] - start) / delta;
        // Going down the axis, the high face is met first. From 5 to 1 against [0, 2] gives 1.25
        // and 0.75, swapped to [0.75, 1.25] and then cut to [0.75, 1].
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::int32_t ControllerGrid::CellOf(float coordinate) {
    // Rounding down rather than toward zero keeps cells equally wide across the origin: -0.5 falls
    // in cell -1, 0.5 in cell 0.
    const float cell = std::floor(coordinate / kCellSize);
    // Far-off or invalid positions share the outermost cells rather than overflow.
    return static_cast<std::int32_t>(std::clamp(cell, -1e8f, 1e8f));
}

int ControllerGrid::BucketOf(std::int32_t cx, std::int32_t cz) const {
    // Rows of cells along z take neighbouring buckets, so that a query's few cells share cache
    // lines; the rows themselves are spread by a multiplicative hash.
    const std::uint32_t row = static_cast<std::uint32_t>(cx) * 0x9E3779B1u;
    // Unsigned arithmetic lets negative cells wrap. The mask needs a power-of-two table that is
    // not empty, so Link sizes the table before calling this.
    return static_cast<int>((row + static_cast<std::uint32_t>(cz)) & (heads_.size() - 1));
}

bool ControllerGrid::Overlaps(const Entry& e, const Vec3& lo, const Vec3& hi) {
    return e.lo.x <= hi.x && e.hi.x >= lo.x && e.lo.y <= hi.y && e.hi.y >= lo.y && e.lo.z <= hi.z &&
           e.hi.z >= lo.z;
}

bool ControllerGrid::SegmentCrosses(const Entry& e, const Vec3& from, const Vec3& to) {
    float enter = 0.0f;
    float leave = 1.0f;
    return SegmentInBox(e.lo, e.hi, from, to, enter, leave);
}

bool ControllerGrid::ClipToPlaced(Vec3& from, Vec3& to) const {
    float enter = 0.0f;
    float leave = 1.0f;
    if (!SegmentInBox(placedLo_, placedHi_, from, to, enter, leave)) {
        return false;
    }
    // Both new ends are computed from the old start, so it is copied before `from` is overwritten.
    const Vec3 start = from;
    const Vec3 delta = to - from;
    from = start + delta * enter;
    to = start + delta * leave;
    return true;
}

// Entries are never erased or moved to another index, so a slot stays valid until Remove, after
// which a later Add may return it again.
int ControllerGrid::Add(ColliderState* state, Collider* collider) {
    int slot;
    if (freeSlots_.empty()) {
        slot = static_cast<int>(entries_.size());
        entries_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    entries_[static_cast<std::size_t>(slot)] = Entry{};
    entries_[static_cast<std::size_t>(slot)].capsule.state = state;
    entries_[static_cast<std::size_t>(slot)].capsule.collider = collider;
    return slot;
}

void ControllerGrid::Remove(int slot) {
    // Must come before the slot is freed, while its links still hold. A slot that was never placed
    // passes through unharmed.
    Unlink(slot);
    entries_[static_cast<std::size_t>(slot)].capsule = Capsule{};
    freeSlots_.push_back(slot);
}

void ControllerGrid::Place(int slot, const Vec3& center, float radius, float halfSegment,
                           int layer) {
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    e.capsule.center = center;
    e.capsule.radius = radius;
    e.capsule.halfSegment = halfSegment;
    e.capsule.layer = layer;
    const Vec3 reach(radius, halfSegment + radius, radius);
    const Vec3 lo = center - reach;
    const Vec3 hi = center + reach;
    e.lo = lo;
    e.hi = hi;
    // The bounds restart with the first box placed in an empty grid and otherwise only grow; moves
    // and removals do not shrink them.
    if (live_ == 0 && e.bucket == kNone) {
        placedLo_ = lo;
        placedHi_ = hi;
    } else {
        placedLo_ = glm::min(placedLo_, lo);
        placedHi_ = glm::max(placedHi_, hi);
    }
    // An entry is filed under its centre's cell alone, so queries widen their range by this reach
    // to find boxes that stick out of their cells.
    reach_ = std::max({reach_, 0.5f * (hi.x - lo.x), 0.5f * (hi.z - lo.z)});
    const Vec3 middle = 0.5f * (lo + hi);
    const std::int32_t cx = CellOf(middle.x);
    const std::int32_t cz = CellOf(middle.z);
    if (e.bucket != kNone && e.cx == cx && e.cz == cz) {
        return;
    }
    // Unlinked before Link, so that a rehash started there skips this slot and it is linked
    // exactly once.
    Unlink(slot);
    e.cx = cx;
    e.cz = cz;
    Link(slot);
}

void ControllerGrid::Link(int slot) {
    // Keeps the table at most half full. With 256 buckets the 129th entry asks for 4 * 129 = 516,
    // rounded up to 1024. That leaves enough room that the Link calls made by Rehash never start
    // another rehash.
    if (2 * (live_ + 1) > heads_.size()) {
        Rehash(std::bit_ceil(std::max(kMinBuckets, 4 * (live_ + 1))));
    }
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    e.bucket = BucketOf(e.cx, e.cz);
    int& head = heads_[static_cast<std::size_t>(e.bucket)];
    e.prev = kNone;
    e.next = head;
    if (head != kNone) {
        entries_[static_cast<std::size_t>(head)].prev = slot;
    }
    head = slot;
    ++live_;
}

void ControllerGrid::Unlink(int slot) {
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    if (e.bucket == kNone) {
        return;
    }
    // An entry without a predecessor is the head of its bucket, so the head moves on instead.
    if (e.prev != kNone) {
        entries_[static_cast<std::size_t>(e.prev)].next = e.next;
    } else {
        heads_[static_cast<std::size_t>(e.bucket)] = e.next;
    }
    if (e.next != kNone) {
        entries_[static_cast<std::size_t>(e.next)].prev = e.prev;
    }
    e.bucket = kNone;
    e.prev = kNone;
    e.next = kNone;
    --live_;
}

void ControllerGrid::Rehash(std::size_t bucketCount) {
    heads_.assign(bucketCount, kNone);
    // Relinked in slot order, so the buckets' order depends only on the slots.
    live_ = 0;
    // A set bucket marks the entries that were linked; its old value is void in the new table.
    // Link counts live_ up again from zero.
    for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
        Entry& e = entries_[slot];
        if (e.bucket != kNone) {
            e.bucket = kNone;
            Link(static_cast<int>(slot));
        }
    }
}

}  // namespace engine::physics_detail
