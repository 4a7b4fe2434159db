#include "engine/physics/detail/ControllerGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine::physics_detail {
namespace {

// About two capsules across: a query of one capsule's move reads a few cells.
constexpr float kCellSize = 2.0f;
constexpr std::size_t kMinBuckets = 256;

}  // namespace

std::int32_t ControllerGrid::CellOf(float coordinate) {
    const float cell = std::floor(coordinate / kCellSize);
    // Far-off or invalid positions share the outermost cells rather than overflow.
    return static_cast<std::int32_t>(std::clamp(cell, -1e8f, 1e8f));
}

int ControllerGrid::BucketOf(std::int32_t cx, std::int32_t cz) const {
    const auto key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
                     static_cast<std::uint32_t>(cz);
    const std::uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
    return static_cast<int>((mixed >> 32) & (heads_.size() - 1));
}

bool ControllerGrid::Overlaps(const Entry& e, const Vec3& lo, const Vec3& hi) {
    return e.lo.x <= hi.x && e.hi.x >= lo.x && e.lo.y <= hi.y && e.hi.y >= lo.y && e.lo.z <= hi.z &&
           e.hi.z >= lo.z;
}

int ControllerGrid::Add(ColliderState* state) {
    int slot;
    if (freeSlots_.empty()) {
        slot = static_cast<int>(entries_.size());
        entries_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    entries_[static_cast<std::size_t>(slot)] = Entry{};
    entries_[static_cast<std::size_t>(slot)].state = state;
    return slot;
}

void ControllerGrid::Remove(int slot) {
    Unlink(slot);
    entries_[static_cast<std::size_t>(slot)].state = nullptr;
    freeSlots_.push_back(slot);
}

void ControllerGrid::Place(int slot, const Vec3& lo, const Vec3& hi) {
    Entry& e = entries_[static_cast<std::size_t>(slot)];
    e.lo = lo;
    e.hi = hi;
    reach_ = std::max({reach_, 0.5f * (hi.x - lo.x), 0.5f * (hi.z - lo.z)});
    const Vec3 middle = 0.5f * (lo + hi);
    const std::int32_t cx = CellOf(middle.x);
    const std::int32_t cz = CellOf(middle.z);
    if (e.bucket != kNone && e.cx == cx && e.cz == cz) {
        return;
    }
    Unlink(slot);
    e.cx = cx;
    e.cz = cz;
    Link(slot);
}

void ControllerGrid::Link(int slot) {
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
    for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
        Entry& e = entries_[slot];
        if (e.bucket != kNone) {
            e.bucket = kNone;
            Link(static_cast<int>(slot));
        }
    }
}

}  // namespace engine::physics_detail
