#include "engine/physics/detail/StaticTiles.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine::physics_detail {
namespace {

constexpr Vec3 kTileSize{3.0f, 4.0f, 3.0f};
// How far a tile's cache reaches beyond the tile: a move box up to twice this across, centred
// in the tile, stays inside. Vertically a capsule's height and its climb.
constexpr Vec3 kMargin{1.5f, 2.5f, 1.5f};
constexpr std::size_t kMinBuckets = 64;
// Room a tile takes at most ahead of need, per kind of obstacle: a dense mesh in one place
// should not swell every tile.
constexpr std::size_t kMostReserved = 256;

std::int32_t TileOf(float coordinate, float size) {
    // Far-off or invalid positions share the outermost tiles rather than overflow.
    return static_cast<std::int32_t>(std::clamp(std::floor(coordinate / size), -1e8f, 1e8f));
}

}  // namespace

StaticCache& StaticTiles::Find(const Vec3& lo, const Vec3& hi, int frame) {
    const Vec3 middle = 0.5f * (lo + hi);
    const std::int32_t x = TileOf(middle.x, kTileSize.x);
    const std::int32_t y = TileOf(middle.y, kTileSize.y);
    const std::int32_t z = TileOf(middle.z, kTileSize.z);
    const Vec3 corner =
        Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * kTileSize;
    const Vec3 boxLo = corner - kMargin;
    const Vec3 boxHi = corner + kTileSize + kMargin;
    if (glm::any(glm::lessThan(lo, boxLo)) || glm::any(glm::greaterThan(hi, boxHi))) {
        if (!loose_.Covers(lo, hi)) {
            loose_.obstacles.Clear();
            loose_.lo = lo - kMargin;
            loose_.hi = hi + kMargin;
            loose_.epoch = 0;
        }
        return loose_;
    }
    int index = Lookup(x, y, z);
    if (index < 0) {
        index = Claim(frame);
        Tile& tile = tiles_[static_cast<std::size_t>(index)];
        tile.x = x;
        tile.y = y;
        tile.z = z;
        Obstacles& obstacles = tile.cache.obstacles;
        obstacles.Clear();
        obstacles.triangles.reserve(mostTriangles_);
        obstacles.boxes.reserve(mostBoxes_);
        obstacles.capsules.reserve(mostCapsules_);
        obstacles.owners.reserve(mostOwners_);
        tile.cache.lo = boxLo;
        tile.cache.hi = boxHi;
        tile.cache.epoch = 0;
        Link(index);
    }
    Tile& tile = tiles_[static_cast<std::size_t>(index)];
    tile.lastFrame = frame;
    return tile.cache;
}

void StaticTiles::Gathered(const StaticCache& cache) {
    const Obstacles& obstacles = cache.obstacles;
    auto note = [](std::size_t& most, std::size_t size) {
        most = std::max(most, std::min(size, kMostReserved));
    };
    note(mostTriangles_, obstacles.triangles.size());
    note(mostBoxes_, obstacles.boxes.size());
    note(mostCapsules_, obstacles.capsules.size());
    note(mostOwners_, obstacles.owners.size());
}

std::size_t StaticTiles::BucketOf(std::int32_t x, std::int32_t y, std::int32_t z) const {
    const auto key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) ^
                     (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 16) ^
                     static_cast<std::uint32_t>(z);
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (heads_.size() - 1);
}

int StaticTiles::Lookup(std::int32_t x, std::int32_t y, std::int32_t z) const {
    if (heads_.empty()) {
        return -1;
    }
    for (int at = heads_[BucketOf(x, y, z)]; at >= 0;) {
        const Tile& tile = tiles_[static_cast<std::size_t>(at)];
        if (tile.x == x && tile.y == y && tile.z == z) {
            return at;
        }
        at = tile.next;
    }
    return -1;
}

int StaticTiles::Claim(int frame) {
    for (std::size_t looked = 0; looked < tiles_.size(); ++looked) {
        hand_ = (hand_ + 1) % tiles_.size();
        if (tiles_[hand_].lastFrame < frame - 1) {
            const int index = static_cast<int>(hand_);
            Unlink(index);
            return index;
        }
    }
    tiles_.emplace_back();
    if (2 * tiles_.size() > heads_.size()) {
        heads_.assign(std::bit_ceil(std::max(kMinBuckets, 4 * tiles_.size())), -1);
        // Relinked in index order, so the chains depend only on the calls made so far.
        for (std::size_t i = 0; i + 1 < tiles_.size(); ++i) {
            Link(static_cast<int>(i));
        }
    }
    return static_cast<int>(tiles_.size()) - 1;
}

void StaticTiles::Unlink(int index) {
    const Tile& tile = tiles_[static_cast<std::size_t>(index)];
    int* link = &heads_[BucketOf(tile.x, tile.y, tile.z)];
    while (*link >= 0 && *link != index) {
        link = &tiles_[static_cast<std::size_t>(*link)].next;
    }
    if (*link == index) {
        *link = tile.next;
    }
}

void StaticTiles::Link(int index) {
    Tile& tile = tiles_[static_cast<std::size_t>(index)];
    int& head = heads_[BucketOf(tile.x, tile.y, tile.z)];
    tile.next = head;
    head = index;
}

}  // namespace engine::physics_detail
